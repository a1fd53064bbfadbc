// The storage library on the test device: the registry reaches Wine's files
// when flushed, and the storage card is found while "\Storage Card" exists.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "device_support.h"
#include "getdisk.h"

namespace {

using namespace devicetest;

const wchar_t kCard[] = L"C:\\Storage Card";

bool IsFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes the card present or absent for one test and restores what was there.
class CardState {
public:
    explicit CardState(bool present) {
        // True for a plain file of that name as well, which is why the last branch below looks
        // closer.
        const bool there = GetFileAttributesW(kCard) != INVALID_FILE_ATTRIBUTES;
        if (present && !there) {
            // One result sets both: ok_ tells the test, made_ tells the destructor that there is a
            // folder to remove.
            made_ = ok_ = CreateDirectoryW(kCard, nullptr) != FALSE;
        } else if (!present && there) {
            // The process id keeps the name apart from those of other test programs.
            away_ = std::wstring(kCard) + L".away" + std::to_wstring(GetCurrentProcessId());
            moved_ = ok_ = MoveFileW(kCard, away_.c_str()) != FALSE;
        } else {
            ok_ = !present || IsFolder(kCard);  // already as wanted, unless a file has the name
        }
    }
    // Undoes only what the constructor managed to do. RemoveDirectoryW takes an empty folder only,
    // and the move back needs the name to be free, so a test must delete what it put there.
    ~CardState() {
        if (made_) {
            RemoveDirectoryW(kCard);
        }
        if (moved_) {
            MoveFileW(away_.c_str(), kCard);
        }
    }
    CardState(const CardState&) = delete;
    CardState& operator=(const CardState&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool made_ = false;
    bool moved_ = false;
    std::wstring away_;
};

TEST(FlashCard, FoundWhileTheCardFolderExists) {
    CardState card(true);
    // A failed ASSERT returns from the test, and the destructor of card still restores the folder.
    ASSERT_TRUE(card.ok()) << "cannot make \\Storage Card (or a file has that name)";
    WIN32_FIND_DATAW data = {};
    HANDLE search = FindFirstFlashCard(&data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The handle must be a real search handle that FindClose accepts.
    EXPECT_TRUE(FindClose(search));
    // As with any file search, the name comes without its path.
    EXPECT_STREQ(data.cFileName, L"Storage Card");
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FlashCard, FindDataMayBeLeftOut) {
    CardState card(true);
    ASSERT_TRUE(card.ok());
    // A caller that only wants to know whether there is a card may pass null.
    HANDLE search = FindFirstFlashCard(nullptr);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
}

TEST(FlashCard, NoneWithoutTheCardFolder) {
    CardState card(false);
    if (!card.ok()) {
        // A card in use says nothing about the library, so the test is skipped instead of failed.
        GTEST_SKIP() << "\\Storage Card is in use and cannot be moved aside";
    }
    WIN32_FIND_DATAW data = {};
    EXPECT_EQ(FindFirstFlashCard(&data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFlashCard(nullptr), INVALID_HANDLE_VALUE);
}

TEST(FlashCard, AFileOfThatNameIsNoCard) {
    CardState card(false);
    if (!card.ok()) {
        GTEST_SKIP() << "\\Storage Card is in use and cannot be moved aside";
    }
    ASSERT_TRUE(WriteBytes(kCard, "not a card"));
    WIN32_FIND_DATAW data = {};
    HANDLE search = FindFirstFlashCard(&data);
    // Deleted before the check and before card goes out of scope, because a folder that was moved
    // aside cannot return while the file holds its name.
    DeleteFileW(kCard);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
}

// The registry files of the test device, reached through Wine's drive Z:.
std::wstring RegistryFile(const wchar_t* name) {
    wchar_t prefix[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, ARRAYSIZE(prefix));
    // A length of at least the buffer size means the variable did not fit. Only an absolute Unix
    // path can be turned into one on Z:.
    if (length == 0 || length >= ARRAYSIZE(prefix) || prefix[0] != L'/') {
        return std::wstring();
    }
    std::wstring path = L"Z:" + std::wstring(prefix) + L"/" + name;
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}

bool FileHolds(const std::wstring& path, const std::string& needle) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened counts as not holding the text.
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The content is joined before the search, since the text may lie across two chunks.
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
        content.append(chunk, got);
    }
    CloseHandle(file);
    return content.find(needle) != std::string::npos;
}

// Pairs a root key with the file under the Wine prefix that stores it.
struct RegistryRoot {
    const char* name;
    HKEY root;
    const wchar_t* file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RegistryRoot. Failures then show the name instead of raw bytes.
void PrintTo(const RegistryRoot& root, std::ostream* os) {
    *os << root.name;
}

class FlushRegistry : public testing::TestWithParam<RegistryRoot> {};

TEST_P(FlushRegistry, ValuesReachTheRegistryFileAtOnce) {
    const std::wstring file = RegistryFile(GetParam().file);
    if (file.empty() || !FileExists(file)) {
        GTEST_SKIP() << "the test device's registry files are not reachable (WINEPREFIX)";
    }
    const wchar_t* keyPath = L"Software\\VelkDeviceTest";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(GetParam().root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The value must not be in the file yet, or the test would prove nothing;
    // the system saves on its own now and then, so take another name then.
    std::string marker;
    std::wstring name;
    bool unsaved = false;
    for (int attempt = 0; attempt < 3 && !unsaved; ++attempt) {
        if (!name.empty()) {
            // Drops the value of the attempt before, so that only the last one is left to clean
            // up.
            RegDeleteValueW(key, name.c_str());
        }
        // The attempt number keeps names apart even within one tick, as in
        // "CoshFlushTest1234x56789n0" and then "n1" at the end.
        marker = "CoshFlushTest" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(GetTickCount()) +
                 "n" + std::to_string(attempt);
        // The marker is plain ASCII, so widening each character gives the same name, and the file
        // can be searched for the narrow form.
        name.assign(marker.begin(), marker.end());
        const DWORD value = 1;
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof(value)),
                  ERROR_SUCCESS);
        unsaved = !FileHolds(file, marker);
    }
    ASSERT_TRUE(unsaved) << "the registry file always holds the new value before any flush";

    EXPECT_TRUE(CGDFlushRegistry());
    EXPECT_TRUE(FileHolds(file, marker)) << "the value is not in the registry file after the flush";

    // Reached even when the checks above fail, since EXPECT does not leave the test.
    RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
    RegDeleteKeyW(GetParam().root, keyPath);
    // Takes the removal to the file as well, so that no test key stays behind there.
    CGDFlushRegistry();
}

// Wine keeps the two roots in separate files, so each needs its own run.
INSTANTIATE_TEST_SUITE_P(Roots, FlushRegistry,
                         testing::Values(RegistryRoot{"LocalMachine", HKEY_LOCAL_MACHINE, L"system.reg"},
                                         RegistryRoot{"CurrentUser", HKEY_CURRENT_USER, L"user.reg"}));

}  // namespace
