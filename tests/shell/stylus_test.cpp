// The stylus on the page, the items menu and the commands that work on links.
#include "shell_fixture.h"

#include <functional>
#include <thread>

#include "commands.h"
#include "device.h"
#include "dialogs.h"
#include "main_window.h"
#include "pages.h"
#include "picker_driver.h"
#include "resource.h"
#include "startup.h"
#include "stylus.h"
#include "template_places.h"
#include "text.h"

namespace {

const std::vector<std::string> kItems = {
    "00,1,4,010,040,050,080,300,040",     // 0 link
    "00,1,4,060,040,100,080,300,040",     // 1 link
    "07,1,2,010,260,030,280,300,040",     // 2 shared link (slot 30)
    "04,1,0,000,000,040,020,300,000,02",  // 3 page button "02"
    "00,2,4,040,040,070,080,300,040",     // 4 link overlapping 0 and 1
    "30,0,0,120,100,230,150,003,000*",    // 5 appointment widget
};

// The main window of a home screen in the test's folder. Modal loops that the
// window opens (menus, dialogs) are handed to `whenIdle`, which must end them.
class MainWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallDefaultSkin(kItems);
        RegisterClasses(shellInstance);
        DeleteDC(skinDC);
        skinDC = nullptr;
        mainWindow = DeviceCreateWindow(0, kMainWindowClass, kMainWindowTitle, WS_VISIBLE, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                        shellInstance, nullptr);
        ASSERT_NE(mainWindow, nullptr) << "error " << GetLastError();
        current_ = this;
        SetWindowLongPtrW(mainWindow, GWLP_USERDATA,
                          SetWindowLongPtrW(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
        LoadSharedItems();
        LoadPage();
        ASSERT_EQ(itemCount, 6);
    }
    void TearDown() override
    {
        KillTimer(mainWindow, kHoldTimerId);
        holdTimer = 0;
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        current_ = nullptr;
        AllocateShellState();
        ShellTest::TearDown();
    }

    // Ends an open popup menu: asked again every 50 ms until the menu has gone,
    // since a request that comes while the menu is still opening can be lost.
    static constexpr UINT_PTR kEndMenuTimer = 77;

    static LRESULT CALLBACK Spy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_ENTERIDLE && current_) {
            ++current_->idleCalls_;
            if (current_->whenIdle_) {
                auto act = current_->whenIdle_;
                current_->whenIdle_ = nullptr;
                act(wParam, reinterpret_cast<HWND>(lParam));
            }
            if (wParam == MSGF_MENU) {
                EndMenu();
                SetTimer(window, kEndMenuTimer, 50, nullptr);
            }
            return 0;
        }
        if (message == WM_TIMER && wParam == kEndMenuTimer) {
            EndMenu();
            return 0;
        }
        if (message == WM_EXITMENULOOP)
            KillTimer(window, kEndMenuTimer);
        return CallWindowProcW(original, window, message, wParam, lParam);
    }

    void SetLink(int index, int16_t kind, const wchar_t* target, const wchar_t* label)
    {
        itemTable[index].kind = kind;
        CopyText(itemTable[index].target, kTargetChars, target);
        CopyText(itemTable[index].label, kLabelChars, label);
    }

    // The items menu as the hold on item index opens it: which entries are grayed.
    struct MenuStates {
        bool opened = false, copy = false, paste = false, folder = false;
    };
    MenuStates HoldOn(int x, int y)
    {
        MenuStates states;
        whenIdle_ = [&states](WPARAM kind, HWND) {
            if (kind != MSGF_MENU)
                return;
            states.opened = true;
            states.copy = !(GetMenuState(itemsMenu, ID_ITEM_COPY, MF_BYCOMMAND) & MF_GRAYED);
            states.paste = !(GetMenuState(itemsMenu, ID_ITEM_PASTE, MF_BYCOMMAND) & MF_GRAYED);
            states.folder = !(GetMenuState(itemsMenu, ID_ITEM_ASSIGN_FOLDER, MF_BYCOMMAND) & MF_GRAYED);
        };
        OnStylusDown(mainWindow, x, y);
        OnHoldTimer(mainWindow);
        whenIdle_ = nullptr;
        return states;
    }

    static MainWindowTest* current_;
    std::function<void(WPARAM, HWND)> whenIdle_;
    int idleCalls_ = 0;
};
MainWindowTest* MainWindowTest::current_;

TEST_F(MainWindowTest, TapOnAPageLinkSwitchesPagesOnlyForLowerCaseVpg)
{
    SetLink(0, KindFile, Path(L"page04.vpg").c_str(), L"Four");
    SetLink(1, KindFile, Path(L"page05.VPG").c_str(), L"Five");
    OnStylusDown(mainWindow, 20, 50);
    EXPECT_EQ(selectedItem, 0);
    EXPECT_NE(holdTimer, 0u);
    OnStylusUp(mainWindow, 20, 50);
    EXPECT_EQ(selectedItem, -1);
    EXPECT_EQ(holdTimer, 0u);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page04.vpg"));
    EXPECT_EQ(pageNumber, 4);

    // Upper case is a document for the device shell, not a page of the set.
    LoadPage();
    SetLink(1, KindFile, Path(L"page05.VPG").c_str(), L"Five");
    OnStylusDown(mainWindow, 90, 50);
    OnStylusUp(mainWindow, 90, 50);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page04.vpg"));
    EXPECT_FALSE(Exists(Path(L"page05.VPG")));
}

TEST_F(MainWindowTest, HoldOpensTheItemsMenuOnLinksOnly)
{
    // A target that starts nothing: lifting the stylus after the menu taps it.
    SetLink(0, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    MenuStates onLink = HoldOn(20, 50);
    EXPECT_TRUE(onLink.opened);
    EXPECT_EQ(selectedItem, 0);  // the commands work on it
    OnStylusUp(mainWindow, 20, 50);

    // Held on a page button: no menu, and lifting inside still switches pages.
    MenuStates onButton = HoldOn(20, 10);
    EXPECT_FALSE(onButton.opened);
    OnStylusUp(mainWindow, 20, 10);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page02.vpg"));
}

// The colour of the main window's client point as it is on the screen.
COLORREF ShownAt(int x, int y)
{
    HDC dc = GetDC(mainWindow);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(mainWindow, dc);
    return colour;
}

TEST_F(MainWindowTest, ItemsMenuClosedWithoutACommandLeavesTheLinkReleased)
{
    // Link 0's pressed picture (at 300, 40 in the skin) red, the page around
    // it the skin's plain colour. The point looked at lies inside the link
    // and beside the menu, which opens at the press point.
    const COLORREF pressed = RGB(220, 30, 30);
    const COLORREF page = RGB(20, 40, 60);
    const RECT picture = {300, 40, 340, 80};
    HBRUSH red = CreateSolidBrush(pressed);
    FillRect(skinDC, &picture, red);
    DeleteObject(red);
    SetLink(0, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    InvalidateRect(mainWindow, nullptr, FALSE);
    UpdateWindow(mainWindow);
    ASSERT_EQ(ShownAt(12, 42), page);

    COLORREF duringMenu = CLR_INVALID;
    whenIdle_ = [&duringMenu](WPARAM kind, HWND) {
        if (kind == MSGF_MENU)
            duringMenu = ShownAt(12, 42);
    };
    // The fixture's window ends the menu without a command (EndMenu).
    SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 50));
    SendMessageW(mainWindow, WM_TIMER, kHoldTimerId, 0);
    whenIdle_ = nullptr;
    EXPECT_EQ(duringMenu, pressed) << "the held link is drawn pressed while its menu is open";
    UpdateWindow(mainWindow);
    EXPECT_EQ(ShownAt(12, 42), page) << "the link is drawn released once its menu has closed";
    EXPECT_EQ(selectedItem, 0) << "a command posted by the menu still finds its link";
}

TEST_F(MainWindowTest, ItemsMenuEntriesFollowTheItemAndTheClipboard)
{
    // An empty link: nothing to copy; an empty clipboard: nothing to paste.
    MenuStates empty = HoldOn(90, 50);
    OnStylusUp(mainWindow, 90, 50);
    EXPECT_FALSE(empty.copy);
    EXPECT_FALSE(empty.paste);
    EXPECT_TRUE(empty.folder);

    // A folder on the clipboard: pasting on a link, not on a shared link.
    SetLink(0, KindFolder, L"\\Nand Disk\\My Documents", L"Docs");
    selectedItem = 0;
    OnCommand(mainWindow, ID_ITEM_COPY);
    MenuStates onLink = HoldOn(90, 50);
    OnStylusUp(mainWindow, 90, 50);
    EXPECT_TRUE(onLink.paste);
    MenuStates onShared = HoldOn(15, 265);
    OnStylusUp(mainWindow, 15, 265);
    EXPECT_TRUE(onShared.opened);
    EXPECT_FALSE(onShared.paste);
    EXPECT_FALSE(onShared.folder);
    EXPECT_FALSE(onShared.copy);

    // A file on the clipboard may go on a shared link.
    SetLink(1, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    selectedItem = 1;
    OnCommand(mainWindow, ID_ITEM_COPY);
    EXPECT_TRUE(HoldOn(15, 265).paste);
    OnStylusUp(mainWindow, 15, 265);
}

TEST_F(MainWindowTest, SlidingOutStopsTheHoldAndBackInStillTaps)
{
    SetLink(1, KindFile, Path(L"page06.vpg").c_str(), L"Six");
    OnStylusDown(mainWindow, 90, 50);
    ASSERT_NE(holdTimer, 0u);
    OnStylusMove(mainWindow, MK_LBUTTON, 150, 50);
    EXPECT_EQ(holdTimer, 0u);
    EXPECT_FALSE(pressShown);
    OnStylusMove(mainWindow, MK_LBUTTON, 91, 51);
    EXPECT_TRUE(pressShown);
    EXPECT_EQ(holdTimer, 0u);  // no menu for this press any more
    OnHoldTimer(mainWindow);
    EXPECT_EQ(idleCalls_, 0);
    OnStylusUp(mainWindow, 91, 51);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page06.vpg"));
}

TEST_F(MainWindowTest, FirstHotSpotInTheTableGetsThePressWidgetsOnTheWay)
{
    OnStylusDown(mainWindow, 45, 60);  // links 0 and 4 overlap here
    EXPECT_EQ(selectedItem, 0);
    OnStylusUp(mainWindow, 45, 60);
    OnStylusDown(mainWindow, 65, 60);  // links 1 and 4
    EXPECT_EQ(selectedItem, 1);
    OnStylusUp(mainWindow, 65, 60);
    OnStylusDown(mainWindow, 150, 120);  // the widget only: no timer
    EXPECT_EQ(selectedItem, 5);
    EXPECT_EQ(holdTimer, 0u);
    OnStylusUp(mainWindow, 150, 120);
    EXPECT_EQ(selectedItem, -1);
}

TEST_F(MainWindowTest, CopyAndPasteBetweenLinksMarkTheRightFile)
{
    SetLink(0, KindFolder, L"\\Nand Disk\\My Documents", L"Docs");
    selectedItem = 0;
    OnCommand(mainWindow, ID_ITEM_COPY);
    EXPECT_EQ(selectedItem, -1);
    EXPECT_EQ(itemTable[kClipboardItem].param1, KindFolder);
    EXPECT_FALSE(pageDirty);
    selectedItem = 1;
    OnCommand(mainWindow, ID_ITEM_PASTE);
    EXPECT_EQ(itemTable[1].kind, KindFolder);
    EXPECT_STREQ(itemTable[1].target, L"\\Nand Disk\\My Documents");
    EXPECT_STREQ(itemTable[1].label, L"Docs");
    EXPECT_TRUE(pageDirty);
    EXPECT_FALSE(sharedDirty);

    pageDirty = false;
    SetLink(2, KindFile, L"\\x.exe", L"X");
    selectedItem = 2;
    OnCommand(mainWindow, ID_ITEM_CLEAR);
    EXPECT_EQ(itemTable[2].kind, KindEmpty);
    EXPECT_STREQ(itemTable[2].target, L"");
    EXPECT_TRUE(sharedDirty);
    EXPECT_FALSE(pageDirty);
    selectedItem = 0;
    OnCommand(mainWindow, ID_ITEM_CLEAR);
    EXPECT_TRUE(pageDirty);

    // Without an item, the commands do nothing.
    selectedItem = -1;
    OnCommand(mainWindow, ID_ITEM_PASTE);
    OnCommand(mainWindow, ID_ITEM_CLEAR);
}

TEST_F(MainWindowTest, WithSavingOffChangesAreDroppedOnAPageSwitch)
{
    OnCommand(mainWindow, ID_SAVE_CHANGES);
    EXPECT_FALSE(saveChanges);
    EXPECT_FALSE(GetMenuState(optionsMenu, ID_SAVE_CHANGES, MF_BYCOMMAND) & MF_CHECKED);
    SetLink(0, KindFile, L"\\lost.exe", L"Lost");
    MarkItemFile(0);
    OnStylusDown(mainWindow, 20, 10);  // page button "02"
    OnStylusUp(mainWindow, 20, 10);
    EXPECT_EQ(ReadBytes(Path(L"page01.vpg")).size(), 0u);

    OnCommand(mainWindow, ID_SAVE_CHANGES);
    EXPECT_TRUE(GetMenuState(optionsMenu, ID_SAVE_CHANGES, MF_BYCOMMAND) & MF_CHECKED);
    SetLink(0, KindFile, L"\\kept.exe", L"Kept");
    MarkItemFile(0);
    OnStylusDown(mainWindow, 20, 10);
    OnStylusUp(mainWindow, 20, 10);
    EXPECT_GT(ReadBytes(Path(L"page02.vpg")).size(), 308u);
}

TEST_F(MainWindowTest, ShowHotSpotsTogglesItsCheckMark)
{
    OnCommand(mainWindow, ID_SHOW_HOT_SPOTS);
    EXPECT_TRUE(showHotSpots);
    EXPECT_TRUE(GetMenuState(optionsMenu, ID_SHOW_HOT_SPOTS, MF_BYCOMMAND) & MF_CHECKED);
    OnCommand(mainWindow, ID_SHOW_HOT_SPOTS);
    EXPECT_FALSE(showHotSpots);
}

TEST_F(MainWindowTest, WithoutItsDescriptionItemsWithoutPageSlotsStayInert)
{
    CopyText(textPool->targets[30], kTargetChars, L"\\shared.exe");
    CopyText(textPool->labels[30], kLabelChars, L"Shared");
    ASSERT_TRUE(DeleteFileW(Path(L"default00.txt").c_str()));
    LoadPage();
    ASSERT_EQ(itemCount, 6);
    EXPECT_EQ(itemTable[0].type, Link);
    EXPECT_EQ(itemTable[3].type, Link);  // the page button's slot is a page slot

    // The widget (no slots) and the shared link (a shared slot): held, they
    // open no items menu, and the item commands leave them and the files alone.
    struct Case {
        int item, x, y;
    } cases[] = {{5, 150, 120}, {2, 15, 265}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(itemTable[c.item].type, InertHotSpot);
        MenuStates held = HoldOn(c.x, c.y);
        EXPECT_FALSE(held.opened);
        EXPECT_EQ(selectedItem, c.item);
        OnStylusUp(mainWindow, c.x, c.y);
        for (int command : {ID_ITEM_CLEAR, ID_ITEM_PASTE, ID_ITEM_COPY, ID_ITEM_ASSIGN_FILE}) {
            selectedItem = static_cast<int16_t>(c.item);
            // A link dialog would be wrong; it is cancelled and counted.
            whenIdle_ = [](WPARAM kind, HWND dialog) {
                if (kind == MSGF_DIALOGBOX)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            };
            OnCommand(mainWindow, command);
            whenIdle_ = nullptr;
            EXPECT_EQ(selectedItem, -1) << command;
        }
        EXPECT_FALSE(pageDirty);
        EXPECT_FALSE(sharedDirty);
        EXPECT_EQ(itemTable[c.item].kind, KindEmpty);
    }
    EXPECT_STREQ(textPool->targets[30], L"\\shared.exe");
    EXPECT_STREQ(textPool->labels[30], L"Shared");
    EXPECT_EQ(idleCalls_, 0);  // no menu or dialog was opened
}

// The link dialog closed with the given label text, by OK or by the close box.
struct DialogRun {
    std::wstring shownName, shownLabel, caption;
    bool browseVisible = true;
};

class LinkDialogTest : public MainWindowTest {
protected:
    INT_PTR Run(LinkDialogMode mode, const wchar_t* newLabel, int closeWith, DialogRun* seen)
    {
        whenIdle_ = [=](WPARAM kind, HWND dialog) {
            if (kind != MSGF_DIALOGBOX)
                return;
            wchar_t text[64];
            GetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, text, 64);
            seen->shownName = text;
            GetDlgItemTextW(dialog, IDC_LINK_LABEL, text, 64);
            seen->shownLabel = text;
            GetWindowTextW(dialog, text, 64);
            seen->caption = text;
            seen->browseVisible = IsWindowVisible(GetDlgItem(dialog, IDC_LINK_BROWSE)) != 0;
            if (newLabel)
                SetDlgItemTextW(dialog, IDC_LINK_LABEL, newLabel);
            PostMessageW(dialog, WM_COMMAND, closeWith, 0);
        };
        return RunLinkDialog(mainWindow, mode);
    }
};

TEST_F(LinkDialogTest, ResultsInEachMode)
{
    SetLink(0, KindFile, L"\\docs\\games\\chess.txt", L"Chess");
    selectedItem = 0;
    DialogRun seen;
    EXPECT_EQ(Run(AssignItem, nullptr, IDOK, &seen), 1);
    EXPECT_EQ(seen.shownName, L"chess.txt");
    EXPECT_EQ(seen.shownLabel, L"Chess");
    EXPECT_EQ(seen.caption, L"Assign Item");

    // Cancelling after typing still stores the label.
    EXPECT_EQ(Run(AssignItem, L"Board", IDCANCEL, &seen), 1);
    EXPECT_STREQ(itemTable[0].label, L"Board");
    EXPECT_EQ(Run(AssignDirectory, L"", IDOK, &seen), 0);
    EXPECT_EQ(seen.caption, L"Assign Directory");

    // Rename: the edit starts with the file name; unchanged gives 0.
    EXPECT_EQ(Run(RenameFile, nullptr, IDOK, &seen), 0);
    EXPECT_EQ(seen.shownLabel, L"chess.txt");
    EXPECT_FALSE(seen.browseVisible);
    EXPECT_EQ(seen.caption, L"Rename File");
    EXPECT_EQ(Run(RenameFile, L"draughts.txt", IDOK, &seen), 1);
    EXPECT_STREQ(itemTable[0].label, L"draughts.txt");

    // The label is cut to its slot.
    EXPECT_EQ(Run(AssignItem, L"A label much longer than thirty characters", IDOK, &seen), 1);
    EXPECT_EQ(TextLength(itemTable[0].label, kLabelChars), 29u);
}

TEST_F(LinkDialogTest, ChoosingAFileForADirectoryLinkTakesItsFolder)
{
    const std::wstring games = Path(L"games");
    ASSERT_TRUE(CreateDirectoryW(games.c_str(), nullptr));
    WriteText(games + L"\\chess.txt", "e2e4");
    selectedItem = 1;  // an empty link
    std::wstring shownName, shownLabel;
    bool pickerShown = false;
    std::thread driver;
    const DWORD thread = GetCurrentThreadId();
    whenIdle_ = [&](WPARAM kind, HWND dialog) {
        if (kind != MSGF_DIALOGBOX)
            return;
        driver = std::thread([&, dialog] {
            PostMessageW(dialog, WM_COMMAND, IDC_LINK_BROWSE, 0);
            HWND picker = nullptr;
            pickerShown = pickertest::WaitFor([&] { return (picker = pickertest::FindDialog(thread, L"Choose file")); });
            if (pickerShown) {
                pickertest::SetName(picker, games + L"\\chess.txt");
                pickertest::ClickButton(picker, IDOK);
                pickertest::WaitFor([&] { return !IsWindow(picker); });
            }
            wchar_t text[64];
            GetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, text, 64);
            shownName = text;
            GetDlgItemTextW(dialog, IDC_LINK_LABEL, text, 64);
            shownLabel = text;
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    };
    INT_PTR result = RunLinkDialog(mainWindow, AssignDirectory);
    driver.join();
    ASSERT_TRUE(pickerShown);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::wstring(itemTable[1].target), games);
    EXPECT_EQ(shownName, L"chess.txt");
    EXPECT_EQ(shownLabel, L"chess");
    EXPECT_STREQ(itemTable[1].label, L"chess");
}

TEST_F(LinkDialogTest, PageInfoShowsThePageAndKeepsTheName)
{
    pageNumber = 3;
    whenIdle_ = [](WPARAM kind, HWND dialog) {
        if (kind != MSGF_DIALOGBOX)
            return;
        wchar_t text[64];
        GetDlgItemTextW(dialog, IDC_PAGE_NUMBER, text, 64);
        EXPECT_STREQ(text, L"03");
        GetDlgItemTextW(dialog, IDC_PAGE_SKIN_BITMAP, text, 64);
        EXPECT_STREQ(text, L"default00.bmp");
        GetDlgItemTextW(dialog, IDC_PAGE_SKIN_TEXT, text, 64);
        EXPECT_STREQ(text, L"default00.txt");
        SetDlgItemTextW(dialog, IDC_PAGE_NAME, L"Office");
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    OnCommand(mainWindow, ID_PAGE_INFO);
    EXPECT_STREQ(paths->pageName, L"Office");
    EXPECT_TRUE(pageDirty);  // the page info always counts as a change
}

TEST_F(LinkDialogTest, PageInfoIsLaidOutInTheDevicesDialogUnits)
{
    bool seen = false;
    whenIdle_ = [&](WPARAM kind, HWND dialog) {
        if (kind != MSGF_DIALOGBOX || seen)
            return;
        seen = true;
        templateplaces::ExpectDevicePlaces(dialog, IDD_PAGE_INFO);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    OnCommand(mainWindow, ID_PAGE_INFO);
    EXPECT_TRUE(seen);
}

TEST(FileNamePart, CutsToTheNameAndItsSlot)
{
    struct Case {
        const wchar_t* path;
        bool drop;
        const wchar_t* name;
    } cases[] = {
        {L"\\docs\\games\\chess.txt", false, L"chess.txt"},
        {L"\\docs\\games\\chess.txt", true, L"chess"},
        {L"plain", true, L"plain"},
        {L"", false, L""},
        {L"\\a\\archive.tar.gz", true, L"archive.tar"},
        {L"\\a\\0123456789012345678901234567890123456789.txt", false, L"01234567890123456789012345678"},
    };
    for (const Case& c : cases) {
        wchar_t out[30];
        int length = FileNamePart(c.path, out, c.drop);
        EXPECT_STREQ(out, c.name) << c.path;
        EXPECT_EQ(length, static_cast<int>(wcslen(c.name)));
    }
}

}  // namespace
