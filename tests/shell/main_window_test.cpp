// The running home screen takes a new page from the device shell, never a cut
// one.
#include "shell_fixture.h"

#include "coshell.h"
#include "device.h"
#include "main_window.h"
#include "pages.h"
#include "startup.h"
#include "text.h"

namespace {

class ShellCommandLine : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallDefaultSkin({"00,1,4,010,040,050,080,250,040*"});
        ASSERT_NE(CreateMainWindow(), nullptr) << "error " << GetLastError();
        // The test program lives outside the device, on a drive of its own.
        GetModuleFileNameW(nullptr, self_, kTargetChars);
    }
    void TearDown() override
    {
        DestroyMainWindow();
        ShellTest::TearDown();
    }
    wchar_t self_[kTargetChars];
};

TEST_F(ShellCommandLine, ARunningHomeScreenLoadsThePageItIsHanded)
{
    const std::wstring page = Path(L"page07.vpg");
    ASSERT_TRUE(CoshExecute(nullptr, self_, page.c_str()));
    EXPECT_EQ(std::wstring(paths->pagePath), page);
    EXPECT_TRUE(Exists(page));  // a page visited for the first time is created empty
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"default00.bmp"));
    EXPECT_EQ(itemCount, 1);
    // The page number stays that of the last page switch.
    EXPECT_EQ(pageNumber, 1);
}

TEST_F(ShellCommandLine, StayBehindRequestKeepsThePageAndTheWindowOrder)
{
    const std::wstring before = paths->pagePath;
    // Another window in front; owned, so that the home screen's window stays
    // this program's main window for the device shell.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    ASSERT_TRUE(CoshExecute(nullptr, self_, kStayBehindCommandLine));
    EXPECT_EQ(std::wstring(paths->pagePath), before);
    EXPECT_EQ(GetForegroundWindow(), other);

    // An empty command line changes nothing but brings the home screen forward.
    ASSERT_TRUE(CoshExecute(nullptr, self_, nullptr));

    EXPECT_EQ(std::wstring(paths->pagePath), before);
    EXPECT_EQ(GetForegroundWindow(), mainWindow);
    DestroyWindow(other);
    DestroyWindow(owner);
}

// The names in the test's folder.
std::vector<std::wstring> FolderNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = DeviceFindFirstFile((folder + L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (DeviceFindNextFile(search, &data));
    FindClose(search);
    return names;
}

TEST_F(ShellCommandLine, APagePathLongerThanItsBufferIsRefusedWhole)
{
    LoadSharedItems();
    LoadPage();
    const std::wstring before = paths->pagePath;
    const size_t buffer = kTargetChars;  // characters with the terminator
    ASSERT_LT(folder_.size() + 5, buffer);
    const std::vector<std::wstring> names = FolderNames(folder_);

    const std::wstring tooLong = folder_ + std::wstring(buffer - folder_.size() - 4, L'x') + L".vpg";
    ASSERT_EQ(tooLong.size(), buffer);
    EXPECT_FALSE(CoshExecute(nullptr, self_, tooLong.c_str())) << "reported as handed over";
    EXPECT_EQ(std::wstring(paths->pagePath), before);
    EXPECT_EQ(FolderNames(folder_), names) << "no page file of a cut name";

    // The longest path the buffer holds is taken.
    const std::wstring longest = tooLong.substr(0, buffer - 5) + L".vpg";
    ASSERT_EQ(longest.size(), buffer - 1);
    EXPECT_TRUE(CoshExecute(nullptr, self_, longest.c_str()));
    EXPECT_EQ(std::wstring(paths->pagePath), longest);
    EXPECT_TRUE(Exists(longest));
}

TEST_F(ShellCommandLine, ReloadRequestNeedsWParamOne)
{
    LoadSharedItems();
    LoadPage();
    std::vector<char> bytes(308 + 302, 0);
    const wchar_t target[] = L"\\new.exe";
    bytes[308] = 1;
    memcpy(&bytes[310], target, sizeof(target));
    WriteBytes(paths->pagePath, bytes);

    SendMessageW(mainWindow, kReloadRequest, 0, 0);
    EXPECT_EQ(itemTable[0].kind, KindEmpty);
    SendMessageW(mainWindow, kReloadRequest, kReloadRequestWParam, 0);
    EXPECT_EQ(itemTable[0].kind, KindFile);
    EXPECT_STREQ(itemTable[0].target, L"\\new.exe");
}

TEST_F(ShellCommandLine, AHandedPageWithoutItsDescriptionAndMoreRecordsThanSlots)
{
    // 32 links, of which the last two find no text slot, and a shared link.
    std::vector<std::string> items(32, "00,1,4,010,040,050,080,250,040");
    items.push_back("07,1,2,010,260,030,280,250,260*");
    InstallDefaultSkin(items);
    LoadSharedItems();
    CopyText(textPool->targets[30], kTargetChars, L"\\shared.exe");
    SaveSharedItems();  // the hand-over reads the shared links again
    LoadPage();
    ASSERT_EQ(itemCount, 33);
    ASSERT_EQ(itemTable[30].type, InertHotSpot);

    // The page handed over has 34 records; its skin's description is gone.
    ASSERT_TRUE(DeleteFileW(Path(L"default00.txt").c_str()));
    std::vector<char> page(kPageRecordsOffset + 34 * kPageRecordBytes, 0);
    for (int n = 0; n < 34; ++n) {
        const std::wstring target = L"\\r" + std::to_wstring(n) + L".exe";
        const size_t at = kPageRecordsOffset + n * kPageRecordBytes;
        page[at] = 1;
        memcpy(&page[at + 2], target.c_str(), target.size() * 2);
    }
    const std::wstring handed = Path(L"page07.vpg");
    WriteBytes(handed, page);
    ASSERT_TRUE(CoshExecute(nullptr, self_, handed.c_str()));
    ASSERT_EQ(std::wstring(paths->pagePath), handed);
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"default00.bmp"));
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(itemTable[i].type, Link) << i;
        EXPECT_STREQ(itemTable[i].target, (L"\\r" + std::to_wstring(i) + L".exe").c_str()) << i;
    }
    for (int i : {30, 31, 32})
        EXPECT_EQ(itemTable[i].type, InertHotSpot) << i;
    EXPECT_STREQ(textPool->targets[30], L"\\shared.exe");

    // Leaving the page after clearing a link keeps every other record.
    itemTable[0].kind = KindEmpty;
    itemTable[0].target[0] = 0;
    pageDirty = true;
    SaveIfChanged();
    const std::vector<char> saved = ReadBytes(handed);
    ASSERT_EQ(saved.size(), page.size());
    EXPECT_EQ(saved[kPageRecordsOffset], 0);
    EXPECT_EQ(std::vector<char>(saved.begin() + kPageRecordsOffset + kPageRecordBytes, saved.end()),
              std::vector<char>(page.begin() + kPageRecordsOffset + kPageRecordBytes, page.end()));
}

}  // namespace
