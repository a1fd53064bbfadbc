// The device shell's operations that reach the whole test device: opening
// folders through the one folder binding, and ending the running applications.
// They run alone (see CMakeLists.txt), as they would disturb other tests.
#include <gtest/gtest.h>

#include <string>

#include "coshell.h"
#include "device_support.h"

namespace {

using namespace devicetest;

// Puts quotes around the text without escaping any inside it, which is enough for paths, as
// Windows file names cannot contain a quote.
std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

class DeviceWide : public testing::Test {
protected:
    // If this assertion fails, googletest skips the test's body but still calls TearDown.
    void SetUp() override { ASSERT_TRUE(PrepareTestFolder()); }
    void TearDown() override { RemoveTestFolder(); }

    std::wstring Program(const wchar_t* name) const { return FolderDevice() + L"\\" + name; }
    // OutDevice and OutHost name the same output file in two spellings. The device one goes into
    // the command lines the probe receives, the host one is for the test's own file calls.
    std::wstring OutDevice(const wchar_t* name) const { return FolderDevice() + L"\\" + name; }
    std::wstring OutHost(const wchar_t* name) const { return FolderHost() + L"\\" + name; }
};

// --- folders --------------------------------------------------------------------

class FolderBinding : public DeviceWide {
protected:
    // The base must run first, because the new folder is created inside the one it prepares. A
    // failed assertion in the base returns only from the base method, so the lines below still
    // run; the body is skipped all the same.
    void SetUp() override {
        DeviceWide::SetUp();
        // The blank in the name lets the tests see whether the path arrives in one piece and with
        // which quotes.
        folder_ = FolderDevice() + L"\\Sub Folder";
        ASSERT_TRUE(CreateDirectoryW((L"C:" + folder_).c_str(), nullptr));
    }
    std::wstring folder_;
};

TEST_F(FolderBinding, FolderOpensWithTheBoundProgram) {
    DefaultValueGuard binding(HKEY_CLASSES_ROOT, L"Folder\\shell\\open\\command");
    // Three parts: the probe, the file it is to write, and the folder in place of %1. The probe's
    // output repeats the last two, which is how the test learns what it was started with.
    ASSERT_TRUE(binding.Set(Quoted(Program(L"coshprobe.exe")) + L" " + Quoted(OutDevice(L"folder.txt")) + L" \"%1\""));
    ASSERT_TRUE(CoshExecute(nullptr, folder_.c_str(), nullptr));
    // CoshExecute can return before the new program has written anything, so the test waits for
    // the file and then for its text.
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"folder.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"folder.txt")), Quoted(OutDevice(L"folder.txt")) + L" " + Quoted(folder_));
}

TEST_F(FolderBinding, ShortcutToAFolderOpensTheFolder) {
    DefaultValueGuard binding(HKEY_CLASSES_ROOT, L"Folder\\shell\\open\\command");
    // Here %1 has no quotes, so the folder is expected bare at the end of the output, blank and
    // all.
    ASSERT_TRUE(binding.Set(Quoted(Program(L"coshprobe.exe")) + L" " + Quoted(OutDevice(L"viafolder.txt")) + L" %1"));
    const std::wstring shortcut = FolderDevice() + L"\\folder.lnk";
    // The fixed count 29 does not fit the path's length and need not: the value is not compared
    // with it.
    std::string body = "29#\"";
    for (wchar_t c : folder_) {
        // Shortcut files hold one byte per character. The cast keeps just the low byte, so the
        // test folder's path has to be ASCII.
        body += static_cast<char>(c);
    }
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, body + "\""));
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"viafolder.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"viafolder.txt")), Quoted(OutDevice(L"viafolder.txt")) + L" " + folder_);
}

// Without a bound command the call must report failure; there is no other program to fall back on.
TEST_F(FolderBinding, NoBindingOpensNothing) {
    DefaultValueGuard binding(HKEY_CLASSES_ROOT, L"Folder\\shell\\open\\command");
    ASSERT_TRUE(binding.Remove());
    EXPECT_FALSE(CoshExecute(nullptr, folder_.c_str(), nullptr));
}

// --- ending the applications -----------------------------------------------------------

// A value under AppCategory\00 for the time of one test.
class CategoryEntry {
public:
    // Creates the key if it is missing and remembers whether it did. A constructor cannot use
    // ASSERT, so failures, such as missing rights under HKEY_LOCAL_MACHINE, are kept for ok(),
    // which a test has to check before relying on the entry.
    CategoryEntry(const std::wstring& name, const std::wstring& data) : name_(name) {
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key_, &disposition) != ERROR_SUCCESS) {
            // Tells the destructor that there is nothing to undo.
            key_ = nullptr;
            return;
        }
        createdKey_ = disposition == REG_CREATED_NEW_KEY;
        // The size is in bytes and includes the terminator: the 13 characters of COSHSPARE.EXE
        // give 28.
        ok_ = RegSetValueExW(key_, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~CategoryEntry() {
        if (!key_) {
            return;
        }
        RegDeleteValueW(key_, name_.c_str());
        RegCloseKey(key_);
        // A key that was there before may hold other entries and stays; only one made by this
        // object is deleted. Its handle is closed first, since a key with open handles is not
        // fully gone until the last one is closed.
        if (createdKey_) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
        }
    }
    // A copy would delete the value and close the same handle a second time.
    CategoryEntry(const CategoryEntry&) = delete;
    CategoryEntry& operator=(const CategoryEntry&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Casio\\COShell\\AppCategory\\00";
    std::wstring name_;
    HKEY key_ = nullptr;
    bool createdKey_ = false;
    bool ok_ = false;
};

class EndCategory : public DeviceWide {
protected:
    // A probe with a main window; its output files are named after it.
    struct Running {
        // Zeroed, so that TearDown can tell by hProcess whether this probe was started. The
        // process handle stays open to let a test ask later whether the program has ended.
        PROCESS_INFORMATION process = {};
        std::wstring output;  // host spelling
        HWND window = nullptr;
    };

    // A failed assertion in here leaves only this method; the calling test carries on.
    void StartProbe(const wchar_t* program, const wchar_t* name, const wchar_t* mode, Running* running) {
        running->output = OutHost(name);
        // A file left from before would end the wait below at once, before the new probe is up.
        DeleteProbeOutput(running->output);
        ASSERT_TRUE(Start(L"C:" + Program(program), Quoted(OutDevice(name)) + L" " + mode, &running->process));
        CloseHandle(running->process.hThread);
        ASSERT_TRUE(WaitFor([&] { return FileExists(running->output); })) << "probe did not come up";
        running->window = MainWindowOf(running->process.dwProcessId);
        ASSERT_NE(running->window, nullptr);
    }

    // Also runs after a failure half way, so it closes just the handles that were opened. Closing
    // a handle does not end its process.
    void TearDown() override {
        for (Running* running : {&closed_, &kept_, &hidden_}) {
            if (running->process.hProcess) {
                CloseHandle(running->process.hProcess);
            }
        }
        DeviceWide::TearDown();
    }

    // Posts a marker behind whatever was posted to the window before and waits
    // until the probe has handled it: then that earlier message has been seen.
    static bool Settled(const Running& running) {
        // An old marker must go first, or it would be taken for the answer to this message. If the
        // window no longer exists, posting fails and the result is false.
        DeleteIfPresent(running.output + L".marker");
        return PostMessageW(running.window, WM_APP + 1, 0, 0) &&
               WaitFor([&] { return FileExists(running.output + L".marker"); });
    }

    static bool StillRunning(const Running& running) {
        // A wait of zero returns at once; a timeout means that the process has not ended yet.
        return WaitForSingleObject(running.process.hProcess, 0) == WAIT_TIMEOUT;
    }

    Running closed_;
    Running kept_;
    Running hidden_;
};

TEST_F(EndCategory, ClosesApplicationsButSparesTheListedOnes) {
    // The process id in the value's name keeps it apart from other entries. The data is in
    // capitals while the program is started in small letters, so the match must ignore case.
    CategoryEntry keep(L"CoshTestSpare" + std::to_wstring(GetCurrentProcessId()), L"COSHSPARE.EXE");
    ASSERT_TRUE(keep.ok());
    StartProbe(L"coshprobe.exe", L"closed.txt", L"/window", &closed_);
    StartProbe(L"coshspare.exe", L"kept.txt", L"/window", &kept_);
    // The same program as the first probe and not on the list, so if it survives, that is due to
    // its missing visible window.
    StartProbe(L"coshprobe.exe", L"hidden.txt", L"/hidden", &hidden_);

    ASSERT_TRUE(CoshEndAppCategory(nullptr, COSH_CATEGORY_APPLICATIONS));

    EXPECT_TRUE(WaitFor([&] { return FileExists(closed_.output + L".closed"); })) << "the application got no WM_CLOSE";
    EXPECT_EQ(WaitForSingleObject(closed_.process.hProcess, kWaitMs), WAIT_OBJECT_0);

    // A missing .closed file proves nothing while a close message may still be waiting in the
    // queue, hence the marker first.
    ASSERT_TRUE(Settled(kept_));
    EXPECT_FALSE(FileExists(kept_.output + L".closed")) << "a program listed under AppCategory\\00 was closed";
    EXPECT_TRUE(StillRunning(kept_));

    ASSERT_TRUE(Settled(hidden_));
    EXPECT_FALSE(FileExists(hidden_.output + L".closed")) << "a program without a visible window was closed";
    EXPECT_TRUE(StillRunning(hidden_));
}

TEST_F(EndCategory, ListedByFullPathIsSparedToo) {
    // The listed folder is not the one the probe runs from. It is spared all the same, because the
    // file name alone decides, as in CategoryEntryMatches.
    CategoryEntry keep(L"CoshTestSpare" + std::to_wstring(GetCurrentProcessId()),
                       L"\\Program Files\\Elsewhere\\coshspare.exe");
    ASSERT_TRUE(keep.ok());
    StartProbe(L"coshspare.exe", L"kept.txt", L"/window", &kept_);
    ASSERT_TRUE(CoshEndAppCategory(nullptr, COSH_CATEGORY_APPLICATIONS));
    ASSERT_TRUE(Settled(kept_));
    EXPECT_FALSE(FileExists(kept_.output + L".closed"));
    EXPECT_TRUE(StillRunning(kept_));
}

// The probe is unlisted and visible, just what the applications category would close. Other
// numbers must return false and leave it alone, which is checked after the marker has come
// through.
TEST_F(EndCategory, OtherCategoriesDoNothing) {
    StartProbe(L"coshprobe.exe", L"closed.txt", L"/window", &closed_);
    EXPECT_FALSE(CoshEndAppCategory(nullptr, 0));
    EXPECT_FALSE(CoshEndAppCategory(nullptr, 2));
    EXPECT_FALSE(CoshEndAppCategory(nullptr, 0xFFFFFFFF));
    ASSERT_TRUE(Settled(closed_));
    EXPECT_FALSE(FileExists(closed_.output + L".closed"));
    EXPECT_TRUE(StillRunning(closed_));
}

}  // namespace
