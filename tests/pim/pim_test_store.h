// A store file of the test's own, so that no test touches the device's store:
// a fresh path in the temporary folder, handed to the library for the test's
// duration and removed afterwards.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pimstore.h"

// Gives each test a store path built from the temporary folder, the process id and the test's own
// name, so that tests running in parallel processes do not meet. SetUp clears leftovers before the
// library gets the path, and TearDown clears again and then passes null to the library.
// RemoveFiles and NewPath both derive from path_, so path_ has to be complete before either is
// called.
class PimStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        path_ = folder;
        path_ += L"pimtest-" + std::to_wstring(GetCurrentProcessId()) + L"-";
        // A parameterised name such as Suite/0-Case becomes Suite_0_Case, since a slash would be
        // read as a folder.
        for (char c : name)
            path_ += (isalnum(static_cast<unsigned char>(c)) ? static_cast<wchar_t>(c) : L'_');
        path_ += L".dat";
        RemoveFiles();
        ASSERT_TRUE(pimstore_SetPath(path_.c_str()));
    }
    void TearDown() override
    {
        RemoveFiles();
        pimstore_SetPath(nullptr);
    }
    void RemoveFiles()
    {
        DeleteFileW(path_.c_str());
        DeleteFileW(NewPath().c_str());
        // DeleteFileW does not remove a directory, so a test that put one at this path needs the
        // second call; it succeeds on an empty directory.
        RemoveDirectoryW(NewPath().c_str());
    }
    std::wstring NewPath() const { return path_ + L".new"; }

    bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD done = 0;
        // An empty vector skips the write and still returns true, leaving a file of length zero.
        bool ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        CloseHandle(file);
        return ok && done == bytes.size();
    }
    std::vector<uint8_t> ReadFileBytes(const std::wstring& path)
    {
        std::vector<uint8_t> bytes;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return bytes;
        bytes.resize(GetFileSize(file, nullptr));
        DWORD done = 0;
        if (!bytes.empty())
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        // Cut to what was really read; a file that cannot be opened also gives an empty vector.
        bytes.resize(done);
        CloseHandle(file);
        return bytes;
    }

    std::wstring path_;
};
