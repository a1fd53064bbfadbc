// The stylus on the page, the items menu and the commands that work on links.
#include "shell_fixture.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "device.h"
#include "dialogs.h"
#include "main_window.h"
#include "modal_driver.h"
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

// The main window of a home screen in the test's folder, driven by the
// messages the system sends it (the stylus, its hold timer, keys, commands),
// with what it does recorded in order, as one line an event:
//   "down X,Y" "move X,Y" "up X,Y" "timer N" "key N" "send command NAME"
//                               what the test sent it
//   "item N" / "no item"        the item under the stylus (selectedItem)
//   "hold timer" / "hold timer stopped"   the timer that opens the items menu
//   "page FILE"                 the page shown (its file name)
//   "menu items" / "menu options" / "menu other"   a popup menu opened
//   "command NAME"              a command that reached the window
//   "dialog CAPTION"            a dialog opened over it
//   "started PROGRAM PARAMETERS"  a utility started through the device shell
// The state is looked at after each message sent and as a menu or dialog
// opens, each time in the order above. Modal loops that the window opens are
// handed to `whenIdle`; the fixture ends every menu without a command.
class StylusTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallDefaultSkin(kItems);
        ASSERT_NE(CreateMainWindow(), nullptr) << "error " << GetLastError();
        current_ = this;
        SetWindowLongPtrW(mainWindow, GWLP_USERDATA,
                          SetWindowLongPtrW(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
        LoadSharedItems();
        LoadPage();
        ASSERT_EQ(itemCount, 6);
        ClearLog();
    }
    void TearDown() override
    {
        KillTimer(mainWindow, kHoldTimerId);
        holdTimer = 0;
        DestroyMainWindow();
        current_ = nullptr;
        ShellTest::TearDown();
    }

    // The stylus, the hold timer, keys and commands, sent as the system sends them.
    void Down(int x, int y) { Send("down " + Point(x, y), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Move(int x, int y) { Send("move " + Point(x, y), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x, int y) { Send("up " + Point(x, y), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void HoldTimerFires() { Send("timer " + std::to_string(kHoldTimerId), WM_TIMER, kHoldTimerId, 0); }
    void Key(UINT key) { Send("key " + std::to_string(key), WM_KEYDOWN, key, 1); }
    void Command(UINT id) { Send("send command " + CommandName(id), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // The stylus held on x, y until the items menu opens; the menu closes
    // without a command (the fixture ends it).
    void Hold(int x, int y)
    {
        Down(x, y);
        HoldTimerFires();
    }
    // What the items menu does when command is chosen in it: the stylus went
    // down and was held on x, y; the menu closed, and then its command arrives.
    void ChooseInItemsMenu(int x, int y, UINT command)
    {
        Hold(x, y);
        Command(command);
    }

    // The events since the last look, and a fresh start.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log_);
        return taken;
    }
    void ClearLog()
    {
        Sample();
        log_.clear();
    }
    // The utility's start as the log shows it, once it has started.
    void WaitForStart(const std::wstring& program)
    {
        std::wstring commandLine;
        if (WaitForUtilityStart(program, &commandLine))
            log_.push_back("started " + Narrow(program) + (commandLine.empty() ? "" : " " + Narrow(commandLine)));
        else
            log_.push_back("no start of " + Narrow(program));
    }

    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string CommandName(UINT id)
    {
        static const std::map<UINT, const char*> names = {
            {ID_ITEM_COPY, "copy"},
            {ID_ITEM_PASTE, "paste"},
            {ID_ITEM_CLEAR, "clear"},
            {ID_ITEM_ASSIGN_FILE, "assign file"},
            {ID_ITEM_ASSIGN_FOLDER, "assign folder"},
            {ID_SAVE_CHANGES, "save changes"},
            {ID_SHOW_HOT_SPOTS, "show hot spots"},
            {ID_PAGE_INFO, "page info"},
            {ID_SYSTEM_STATUS, "system status"},
            {ID_MAP_BUTTONS, "map buttons"},
            {ID_BIND_FILE_TYPE, "bind file type"},
            {ID_ASSIGN_LINKS, "assign links"},
            {ID_MAKE_MAIN_MENU, "make main menu"},
        };
        auto found = names.find(id);
        return found != names.end() ? found->second : std::to_string(id);
    }

    void Send(const std::string& what, UINT message, WPARAM wParam, LPARAM lParam)
    {
        log_.push_back(what);
        SendMessageW(mainWindow, message, wParam, lParam);
        Sample();
    }

    // Logs what changed since the last look.
    void Sample()
    {
        if (!paths || !itemTable)
            return;
        const std::wstring path = paths->pagePath;
        const std::wstring page = path.substr(path.find_last_of(L'\\') + 1);
        if (page != page_)
            log_.push_back("page " + Narrow(page));
        if (selectedItem != selected_)
            log_.push_back(selectedItem >= 0 ? "item " + std::to_string(selectedItem) : "no item");
        if ((holdTimer != 0) != holding_)
            log_.push_back(holdTimer ? "hold timer" : "hold timer stopped");
        page_ = page;
        selected_ = selectedItem;
        holding_ = holdTimer != 0;
    }

    // Ends an open popup menu: asked again every 50 ms until the menu has gone,
    // since a request that comes while the menu is still opening can be lost.
    static constexpr UINT_PTR kEndMenuTimer = 77;

    static LRESULT CALLBACK Spy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_ENTERIDLE && current_) {
            ++current_->idleCalls_;
            HWND shown = reinterpret_cast<HWND>(lParam);
            if (wParam == MSGF_DIALOGBOX && !current_->dialogsSeen_.count(shown)) {
                current_->dialogsSeen_.insert(shown);
                current_->Sample();
                current_->log_.push_back("dialog " + Narrow(modal::TextOf(shown)));
            }
            if (current_->whenIdle_) {
                auto act = current_->whenIdle_;
                current_->whenIdle_ = nullptr;
                act(wParam, shown);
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
        if (current_ && message == WM_INITMENUPOPUP) {
            const HMENU menu = reinterpret_cast<HMENU>(wParam);
            current_->Sample();
            current_->log_.push_back(menu == itemsMenu     ? "menu items"
                                     : menu == optionsMenu ? "menu options"
                                                           : "menu other");
        }
        if (current_ && message == WM_COMMAND)
            current_->log_.push_back("command " + CommandName(LOWORD(wParam)));
        return CallWindowProcW(original, window, message, wParam, lParam);
    }

    void SetLink(int index, int16_t kind, const wchar_t* target, const wchar_t* label)
    {
        itemTable[index].kind = kind;
        CopyText(itemTable[index].target, kTargetChars, target);
        CopyText(itemTable[index].label, kLabelChars, label);
    }

    // The items menu as the hold on x, y opens it: which entries are grayed.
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
        Hold(x, y);
        whenIdle_ = nullptr;
        return states;
    }

    static StylusTest* current_;
    std::function<void(WPARAM, HWND)> whenIdle_;
    int idleCalls_ = 0;
    std::vector<std::string> log_;
    std::set<HWND> dialogsSeen_;
    std::wstring page_;
    int selected_ = -1;
    bool holding_ = false;
};
StylusTest* StylusTest::current_;

using Log = std::vector<std::string>;

TEST_F(StylusTest, TapOnAPageLinkSwitchesPagesOnlyForLowerCaseVpg)
{
    SetLink(0, KindFile, Path(L"page04.vpg").c_str(), L"Four");
    SetLink(1, KindFile, Path(L"page05.VPG").c_str(), L"Five");
    Down(20, 50);
    EXPECT_EQ(selectedItem, 0);
    EXPECT_NE(holdTimer, 0u);
    Up(20, 50);
    EXPECT_EQ(selectedItem, -1);
    EXPECT_EQ(holdTimer, 0u);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page04.vpg"));
    EXPECT_EQ(pageNumber, 4);
    EXPECT_EQ(TakeLog(), (Log{"down 20,50", "item 0", "hold timer", "up 20,50", "page page04.vpg",
                              "no item", "hold timer stopped"}));

    // Upper case is a document for the device shell, not a page of the set.
    LoadPage();
    SetLink(1, KindFile, Path(L"page05.VPG").c_str(), L"Five");
    ClearLog();
    Down(90, 50);
    Up(90, 50);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page04.vpg"));
    EXPECT_FALSE(Exists(Path(L"page05.VPG")));
    EXPECT_EQ(TakeLog(), (Log{"down 90,50", "item 1", "hold timer", "up 90,50", "no item",
                              "hold timer stopped"}));
}

TEST_F(StylusTest, HoldOpensTheItemsMenuOnLinksOnly)
{
    // A target that starts nothing: lifting the stylus after the menu taps it.
    SetLink(0, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    MenuStates onLink = HoldOn(20, 50);
    EXPECT_TRUE(onLink.opened);
    EXPECT_EQ(selectedItem, 0);  // the commands work on it
    Up(20, 50);
    EXPECT_EQ(TakeLog(), (Log{"down 20,50", "item 0", "hold timer", "timer 1", "hold timer stopped",
                              "menu items", "up 20,50", "no item"}));

    // Held on a page button: no menu, and lifting inside still switches pages.
    MenuStates onButton = HoldOn(20, 10);
    EXPECT_FALSE(onButton.opened);
    Up(20, 10);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page02.vpg"));
    EXPECT_EQ(TakeLog(), (Log{"down 20,10", "item 3", "hold timer", "timer 1", "hold timer stopped",
                              "up 20,10", "page page02.vpg", "no item"}));
}

TEST_F(StylusTest, TheHoldTimerItselfOpensTheItemsMenu)
{
    // The window's own timer, not one sent by the test: the menu opens once
    // it has run out, while this thread handles its messages.
    SetLink(0, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    Down(20, 50);
    ASSERT_NE(holdTimer, 0u);
    EXPECT_TRUE(modal::PumpUntil([] { return holdTimer == 0; }));
    Sample();
    EXPECT_EQ(TakeLog(), (Log{"down 20,50", "item 0", "hold timer", "hold timer stopped", "menu items"}));
}

// The colour of the main window's client point as it is on the screen.
COLORREF ShownAt(int x, int y)
{
    HDC dc = GetDC(mainWindow);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(mainWindow, dc);
    return colour;
}

TEST_F(StylusTest, ItemsMenuClosedWithoutACommandLeavesTheLinkReleased)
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
    Hold(20, 50);
    whenIdle_ = nullptr;
    EXPECT_EQ(duringMenu, pressed) << "the held link is drawn pressed while its menu is open";
    UpdateWindow(mainWindow);
    EXPECT_EQ(ShownAt(12, 42), page) << "the link is drawn released once its menu has closed";
    EXPECT_EQ(selectedItem, 0) << "a command posted by the menu still finds its link";
    EXPECT_EQ(TakeLog(), (Log{"down 20,50", "item 0", "hold timer", "timer 1", "hold timer stopped",
                              "menu items"}));
}

TEST_F(StylusTest, ItemsMenuEntriesFollowTheItemAndTheClipboard)
{
    // An empty link: nothing to copy; an empty clipboard: nothing to paste.
    MenuStates empty = HoldOn(90, 50);
    Up(90, 50);
    EXPECT_FALSE(empty.copy);
    EXPECT_FALSE(empty.paste);
    EXPECT_TRUE(empty.folder);

    // A folder on the clipboard: pasting on a link, not on a shared link.
    SetLink(0, KindFolder, L"\\Nand Disk\\My Documents", L"Docs");
    ChooseInItemsMenu(20, 50, ID_ITEM_COPY);
    MenuStates onLink = HoldOn(90, 50);
    Up(90, 50);
    EXPECT_TRUE(onLink.paste);
    MenuStates onShared = HoldOn(15, 265);
    Up(15, 265);
    EXPECT_TRUE(onShared.opened);
    EXPECT_FALSE(onShared.paste);
    EXPECT_FALSE(onShared.folder);
    EXPECT_FALSE(onShared.copy);

    // A file on the clipboard may go on a shared link.
    SetLink(1, KindFile, L"\\Nand Disk\\no such program.exe", L"Notes");
    ChooseInItemsMenu(90, 50, ID_ITEM_COPY);
    EXPECT_TRUE(HoldOn(15, 265).paste);
    Up(15, 265);
}

TEST_F(StylusTest, SlidingOutStopsTheHoldAndBackInStillTaps)
{
    SetLink(1, KindFile, Path(L"page06.vpg").c_str(), L"Six");
    Down(90, 50);
    ASSERT_NE(holdTimer, 0u);
    Move(150, 50);
    EXPECT_EQ(holdTimer, 0u);
    EXPECT_FALSE(pressShown);
    Move(91, 51);
    EXPECT_TRUE(pressShown);
    EXPECT_EQ(holdTimer, 0u);  // no menu for this press any more
    HoldTimerFires();
    EXPECT_EQ(idleCalls_, 0);
    Up(91, 51);
    EXPECT_EQ(std::wstring(paths->pagePath), Path(L"page06.vpg"));
    EXPECT_EQ(TakeLog(), (Log{"down 90,50", "item 1", "hold timer", "move 150,50",
                              "hold timer stopped", "move 91,51", "timer 1", "up 91,51",
                              "page page06.vpg", "no item"}));
}

TEST_F(StylusTest, FirstHotSpotInTheTableGetsThePressWidgetsOnTheWay)
{
    Down(45, 60);  // links 0 and 4 overlap here
    EXPECT_EQ(selectedItem, 0);
    Up(45, 60);
    Down(65, 60);  // links 1 and 4
    EXPECT_EQ(selectedItem, 1);
    Up(65, 60);
    Down(150, 120);  // the widget only: no timer
    EXPECT_EQ(selectedItem, 5);
    EXPECT_EQ(holdTimer, 0u);
    Up(150, 120);
    EXPECT_EQ(selectedItem, -1);
    EXPECT_EQ(TakeLog(), (Log{"down 45,60", "item 0", "hold timer", "up 45,60", "no item",
                              "hold timer stopped", "down 65,60", "item 1", "hold timer", "up 65,60",
                              "no item", "hold timer stopped", "down 150,120", "item 5",
                              "up 150,120", "no item"}));
}

TEST_F(StylusTest, CopyAndPasteBetweenLinksMarkTheRightFile)
{
    SetLink(0, KindFolder, L"\\Nand Disk\\My Documents", L"Docs");
    ChooseInItemsMenu(20, 50, ID_ITEM_COPY);
    EXPECT_EQ(selectedItem, -1);
    EXPECT_EQ(itemTable[kClipboardItem].param1, KindFolder);
    EXPECT_FALSE(pageDirty);
    EXPECT_EQ(TakeLog(), (Log{"down 20,50", "item 0", "hold timer", "timer 1", "hold timer stopped",
                              "menu items", "send command copy", "command copy", "no item"}));
    ChooseInItemsMenu(90, 50, ID_ITEM_PASTE);
    EXPECT_EQ(itemTable[1].kind, KindFolder);
    EXPECT_STREQ(itemTable[1].target, L"\\Nand Disk\\My Documents");
    EXPECT_STREQ(itemTable[1].label, L"Docs");
    EXPECT_TRUE(pageDirty);
    EXPECT_FALSE(sharedDirty);

    pageDirty = false;
    SetLink(2, KindFile, L"\\x.exe", L"X");
    ChooseInItemsMenu(15, 265, ID_ITEM_CLEAR);
    EXPECT_EQ(itemTable[2].kind, KindEmpty);
    EXPECT_STREQ(itemTable[2].target, L"");
    EXPECT_TRUE(sharedDirty);
    EXPECT_FALSE(pageDirty);
    ChooseInItemsMenu(20, 50, ID_ITEM_CLEAR);
    EXPECT_TRUE(pageDirty);

    // Without an item, the commands do nothing.
    Down(200, 200);  // beside every item
    EXPECT_EQ(selectedItem, -1);
    pageDirty = sharedDirty = false;
    ClearLog();
    Command(ID_ITEM_PASTE);
    Command(ID_ITEM_CLEAR);
    EXPECT_FALSE(pageDirty);
    EXPECT_FALSE(sharedDirty);
    EXPECT_EQ(TakeLog(), (Log{"send command paste", "command paste", "send command clear", "command clear"}));
}

TEST_F(StylusTest, WithSavingOffChangesAreDroppedOnAPageSwitch)
{
    Command(ID_SAVE_CHANGES);
    EXPECT_FALSE(saveChanges);
    EXPECT_FALSE(GetMenuState(optionsMenu, ID_SAVE_CHANGES, MF_BYCOMMAND) & MF_CHECKED);
    SetLink(0, KindFile, L"\\lost.exe", L"Lost");
    MarkItemFile(0);
    Down(20, 10);  // page button "02"
    Up(20, 10);
    EXPECT_EQ(ReadBytes(Path(L"page01.vpg")).size(), 0u);

    Command(ID_SAVE_CHANGES);
    EXPECT_TRUE(GetMenuState(optionsMenu, ID_SAVE_CHANGES, MF_BYCOMMAND) & MF_CHECKED);
    SetLink(0, KindFile, L"\\kept.exe", L"Kept");
    MarkItemFile(0);
    Down(20, 10);
    Up(20, 10);
    EXPECT_GT(ReadBytes(Path(L"page02.vpg")).size(), 308u);
    EXPECT_EQ(TakeLog(), (Log{"send command save changes", "command save changes", "down 20,10", "item 3",
                              "hold timer", "up 20,10", "page page02.vpg", "no item",
                              "hold timer stopped", "send command save changes", "command save changes",
                              "down 20,10", "item 3", "hold timer", "up 20,10", "no item",
                              "hold timer stopped"}));
}

TEST_F(StylusTest, ShowHotSpotsTogglesItsCheckMark)
{
    Command(ID_SHOW_HOT_SPOTS);
    EXPECT_TRUE(showHotSpots);
    EXPECT_TRUE(GetMenuState(optionsMenu, ID_SHOW_HOT_SPOTS, MF_BYCOMMAND) & MF_CHECKED);
    Command(ID_SHOW_HOT_SPOTS);
    EXPECT_FALSE(showHotSpots);
}

TEST_F(StylusTest, TheUpKeyOpensTheOptionsMenu)
{
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(TakeLog(), (Log{"key " + std::to_string(VK_DOWN), "key " + std::to_string(VK_UP), "menu options"}));
}

TEST_F(StylusTest, TheUtilitiesStartThroughTheDeviceShell)
{
    for (const wchar_t* program : {L"status.exe", L"buttons.exe", L"extmap.exe", L"assign.exe", L"shellpick.exe"})
        InstallUtilityProbe(program);
    wchar_t self[kTargetChars];
    DeviceModuleFileName(nullptr, self, kTargetChars);

    Command(ID_SYSTEM_STATUS);
    WaitForStart(L"status.exe");
    Command(ID_MAP_BUTTONS);
    WaitForStart(L"buttons.exe");
    Command(ID_BIND_FILE_TYPE);
    WaitForStart(L"extmap.exe");
    // assign edits the page shown; shellpick is told which program the home
    // screen is.
    Command(ID_ASSIGN_LINKS);
    WaitForStart(L"assign.exe");
    Command(ID_MAKE_MAIN_MENU);
    WaitForStart(L"shellpick.exe");
    EXPECT_EQ(TakeLog(), (Log{"send command system status", "command system status", "started status.exe",
                              "send command map buttons", "command map buttons", "started buttons.exe",
                              "send command bind file type", "command bind file type", "started extmap.exe",
                              "send command assign links", "command assign links",
                              "started assign.exe " + Narrow(Path(L"page01.vpg")), "send command make main menu",
                              "command make main menu", "started shellpick.exe " + Narrow(self)}));
}

TEST_F(StylusTest, WithoutItsDescriptionItemsWithoutPageSlotsStayInert)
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
        Up(c.x, c.y);
        for (int command : {ID_ITEM_CLEAR, ID_ITEM_PASTE, ID_ITEM_COPY, ID_ITEM_ASSIGN_FILE}) {
            // The command as the items menu would send it after a hold.
            Down(c.x, c.y);
            // A link dialog would be wrong; it is cancelled and counted.
            whenIdle_ = [](WPARAM kind, HWND dialog) {
                if (kind == MSGF_DIALOGBOX)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            };
            Command(command);
            whenIdle_ = nullptr;
            EXPECT_EQ(selectedItem, -1) << command;
            KillTimer(mainWindow, kHoldTimerId);
            holdTimer = 0;
        }
        EXPECT_FALSE(pageDirty);
        EXPECT_FALSE(sharedDirty);
        EXPECT_EQ(itemTable[c.item].kind, KindEmpty);
    }
    EXPECT_STREQ(textPool->targets[30], L"\\shared.exe");
    EXPECT_STREQ(textPool->labels[30], L"Shared");
    EXPECT_EQ(idleCalls_, 0);  // no menu or dialog was opened
    for (const std::string& event : TakeLog())
        EXPECT_TRUE(event.rfind("menu", 0) != 0 && event.rfind("dialog", 0) != 0) << event;
}

// The link dialog closed with the given label text, by OK or by the close box.
struct DialogRun {
    std::wstring shownName, shownLabel, caption;
    bool browseVisible = true;
};

class StylusLinkDialogTest : public StylusTest {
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

TEST_F(StylusLinkDialogTest, ResultsInEachMode)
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

TEST_F(StylusLinkDialogTest, ChoosingAFileForADirectoryLinkTakesItsFolder)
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
            pickerShown = modal::WaitFor([&] { return (picker = modal::FindDialog(thread, L"Choose file")); });
            if (pickerShown) {
                pickertest::SetName(picker, games + L"\\chess.txt");
                pickertest::ClickButton(picker, IDOK);
                modal::WaitClosed(picker);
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

TEST_F(StylusLinkDialogTest, PageInfoShowsThePageAndKeepsTheName)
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
    Command(ID_PAGE_INFO);
    EXPECT_STREQ(paths->pageName, L"Office");
    EXPECT_TRUE(pageDirty);  // the page info always counts as a change
}

TEST_F(StylusLinkDialogTest, PageInfoIsLaidOutInTheDevicesDialogUnits)
{
    bool seen = false;
    whenIdle_ = [&](WPARAM kind, HWND dialog) {
        if (kind != MSGF_DIALOGBOX || seen)
            return;
        seen = true;
        templateplaces::ExpectDevicePlaces(dialog, IDD_PAGE_INFO);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    Command(ID_PAGE_INFO);
    EXPECT_TRUE(seen);
    const Log log = TakeLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "send command page info");
    EXPECT_EQ(log[1], "command page info");
    EXPECT_EQ(log[2].rfind("dialog ", 0), 0u) << log[2];
}

TEST(StylusFileNamePart, CutsToTheNameAndItsSlot)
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
