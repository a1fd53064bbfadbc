// The start menu and task list of the first task-bar icon, driven in-process
// on the real main window: the menu built from a "startmenu" folder of the
// test's own, the limits of its name store, ids and paths, the task entries of
// one popup, the choices (worked with the menu's keys from a second thread, as
// a user would), and the owner-drawn entries on a memory picture.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
#include "device.h"
#include "device_support.h"
#include "main_window.h"
#include "picker_driver.h"
#include "pim_images.h"
#include "shell_fixture.h"
#include "start_menu.h"
#include "startup.h"
#include "state.h"

namespace {

using devicetest::WaitFor;
using pickertest::HighlightedPosition;
using pickertest::PopupShowing;

// One entry of a menu as GetMenuItemInfoW reports it.
struct Entry {
    UINT id = 0;
    std::wstring text;
    bool separator = false;
    bool ownerDrawn = false;
    HMENU subMenu = nullptr;
    ULONG_PTR data = 0;
};

// The index in the result equals the position in the menu. PositionOf and the tests rely on this,
// so an entry is added even when it cannot be read; it then keeps its default values.
std::vector<Entry> EntriesOf(HMENU menu)
{
    std::vector<Entry> entries;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        wchar_t text[200] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
        info.dwTypeData = text;
        // Set anew for each entry, because GetMenuItemInfoW writes the length of the text back
        // into cch. The text is cut at 199 characters.
        info.cch = ARRAYSIZE(text);
        Entry entry;
        if (GetMenuItemInfoW(menu, position, TRUE, &info)) {
            entry.id = info.wID;
            entry.separator = (info.fType & MFT_SEPARATOR) != 0;
            entry.ownerDrawn = (info.fType & MFT_OWNERDRAW) != 0;
            entry.subMenu = info.hSubMenu;
            entry.data = info.dwItemData;
            // Owner-drawn entries and separators carry no text of their own, so theirs stays
            // empty; what an owner-drawn entry shows is found through its data.
            if (!entry.ownerDrawn && !entry.separator)
                entry.text = text;
        }
        entries.push_back(entry);
    }
    return entries;
}

// Valid for sub-folders and shortcuts, whose data points at a name in folderNameStore. The data of
// task entries and of the home screen entry is a window handle and must not be read as text.
const wchar_t* DataText(const Entry& entry)
{
    return reinterpret_cast<const wchar_t*>(entry.data);
}

int PositionOf(HMENU menu, const std::function<bool(const Entry&)>& match)
{
    const std::vector<Entry> entries = EntriesOf(menu);
    for (size_t i = 0; i < entries.size(); ++i)
        if (match(entries[i]))
            return static_cast<int>(i);
    return -1;
}

int PositionOfId(HMENU menu, UINT id)
{
    // Entries that open a sub-menu are passed over, so that such an entry's own id cannot be taken
    // for the one looked for.
    return PositionOf(menu, [id](const Entry& e) { return !e.subMenu && e.id == id; });
}

// Moves the highlight of the open menu down to position, key by key.
bool HighlightPosition(HWND popup, HMENU menu, int position)
{
    // PositionOf gives -1 when nothing matches; the caller then cancels the popup instead of
    // choosing some other entry.
    if (position < 0)
        return false;
    const int count = GetMenuItemCount(menu);
    // One step more than there are entries, since at first no entry may be highlighted. The limit
    // also ends the loop when the highlight never lands on the position asked for.
    for (int step = 0; step <= count; ++step) {
        const int shown = HighlightedPosition(menu);
        if (shown == position)
            return true;
        PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
        // The next key waits until the last one has moved the highlight. Without this the loop
        // would judge an old position, send a key too many and run past the entry.
        if (!WaitFor([&] { return HighlightedPosition(menu) != shown; }))
            return false;
    }
    return false;
}

// A plain visible top-level window with a title, as a task of the list.
HWND MakeTask(const wchar_t* title, DWORD style = WS_POPUP | WS_VISIBLE)
{
    // The window belongs to the calling thread, so messages posted to it are handled only while
    // that thread runs a message loop, in an open popup or in Settle.
    return CreateWindowExW(0, L"STATIC", title, style, 150, 10, 60, 30, nullptr, nullptr, nullptr, nullptr);
}

// Every message posted to this thread before now has been handled.
bool Settle()
{
    constexpr UINT kMarker = WM_APP + 77;
    PostThreadMessageW(GetCurrentThreadId(), kMarker, 0, 0);
    return WaitFor([&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to the thread itself has no window. The check keeps a window's own
            // message of the same number from ending the loop early.
            if (message.message == kMarker && !message.hwnd)
                return true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return false;
    });
}

// What ends a popup after the test's driver has worked it.
enum class Then { Choose, Cancel, Wait };

// Tests work on the shell's global state (mainWindow, startMenu, folderNameStore), which the
// window sets up when it is made and frees when it is destroyed. Files for the menu are therefore
// written before CreateMainWindow, or BuildStartMenu is called again after a change.
class StartMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallDefaultSkin({});
        RegisterClasses(shellInstance);
        DeleteDC(skinDC);  // the window makes its own
        skinDC = nullptr;
        // The driver in RunPopup runs on a second thread and needs this id to find a popup that
        // belongs to the test's thread.
        thread_ = GetCurrentThreadId();
    }
    void TearDown() override
    {
        // Tests may destroy a task themselves or have it closed through the menu, so each handle
        // is checked first.
        for (HWND task : tasks_)
            if (IsWindow(task))
                DestroyWindow(task);
        // Null when the test made no window or destroyed it itself; such a test has to call
        // AllocateShellState on its own after destroying the window.
        if (mainWindow) {
            // Destroying the window frees the shell's state; the fixture gets a fresh one.
            DestroyWindow(mainWindow);
            mainWindow = nullptr;
            AllocateShellState();
        }
        MSG message;
        // Leftover messages are removed without being dispatched, so that a late key or
        // WM_CANCELMODE from this test cannot act on the next one.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        ShellTest::TearDown();
    }

    // Hides the fixture's function of the same name. It returns nothing because a fatal gtest
    // assertion can stand only in a function that returns void.
    void CreateMainWindow() { ASSERT_NE(ShellTest::CreateMainWindow(), nullptr) << "error " << GetLastError(); }

    std::wstring Menu(const std::wstring& name = L"") const { return Path(L"startmenu\\" + name); }
    void MakeFolder(const std::wstring& name) const
    {
        // The result is ignored, as the folder may exist already. CreateDirectoryW makes one level
        // at a time, so for "Games\Deep" the folder "Games" must have been made before.
        CreateDirectoryW(Path(L"startmenu").c_str(), nullptr);
        ASSERT_TRUE(CreateDirectoryW(Menu(name).c_str(), nullptr)) << "error " << GetLastError();
    }
    // A device shortcut to target, with parameters when given.
    void MakeShortcut(const std::wstring& name, const std::wstring& target, const std::wstring& parameters = L"") const
    {
        CreateDirectoryW(Path(L"startmenu").c_str(), nullptr);
        // The target is put in quotes because it may contain blanks. Characters are narrowed one
        // by one, which suits the plain ASCII paths used here.
        std::string text = "#\"" + std::string(target.begin(), target.end()) + "\"";
        if (!parameters.empty())
            text += " " + std::string(parameters.begin(), parameters.end());
        // The number before "#" counts the target with its two quotes but not the parameters. For
        // \Program Disk\notes.exe, 23 characters long, the file starts with 25#.
        WriteText(Menu(name), std::to_string(target.size() + 2) + text);
    }

    HWND AddTask(const wchar_t* title, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        HWND task = MakeTask(title, style);
        tasks_.push_back(task);
        return task;
    }

    // Runs open (by default the popup itself) on this thread while a second
    // thread waits for the popup, runs look while it shows, then highlights
    // the entry that pick finds (a position of the popup; -1 for none) and
    // chooses it, or cancels the popup. A popup still open afterwards is
    // cancelled again, so that the test never hangs. Returns whether the
    // popup showed.
    bool RunPopup(const std::function<int()>& pick, const std::function<void()>& look = nullptr,
                  const std::function<void()>& open = nullptr, const std::function<Then(HWND)>& drive = nullptr)
    {
        // Both flags are used by two threads, hence atomic: done tells the driver that open has
        // returned, and shown carries its finding back to the test.
        std::atomic<bool> done{false};
        std::atomic<bool> shown{false};
        std::thread driver([&] {
            HWND popup = nullptr;
            // Waiting also ends on done, so that a call that opens no popup, such as a mere
            // pointer move over the icon, does not hold the test up until the time limit.
            WaitFor([&] { return done || (popup = PopupShowing(thread_, startMenu)) != nullptr; });
            if (!popup)
                return;
            shown = true;
            // Runs on the driver's thread while the menu is open. A test has to copy the task
            // entries here, as they are gone once the popup has closed.
            if (look)
                look();
            // Cancelling is the default, so a missing entry or a highlight that does not arrive
            // still closes the popup. A drive function takes the place of pick altogether.
            Then then = Then::Cancel;
            if (drive)
                then = drive(popup);
            else if (pick && HighlightPosition(popup, startMenu, pick()))
                then = Then::Choose;
            if (then != Then::Wait)
                PostMessageW(popup, WM_KEYDOWN, then == Then::Choose ? VK_RETURN : VK_ESCAPE, 0);
            // Last resort: if open has not returned in time, WM_CANCELMODE ends the menu loop,
            // which would otherwise keep the test's thread for good.
            if (!WaitFor([&] { return done.load(); }))
                PostMessageW(mainWindow, WM_CANCELMODE, 0, 0);
        });
        if (open)
            open();
        else
            ShowStartPopup(mainWindow);
        // Set before the join, since the driver may be waiting for it. The join has to come before
        // the return because the driver uses this function's local variables by reference.
        done = true;
        driver.join();
        return shown;
    }

    // Chooses the entry id of the popup's own list.
    bool Choose(UINT id)
    {
        // The result says that the popup showed, not that the entry was chosen: for an id not in
        // the list the popup is cancelled and the result is still true. Tests therefore check the
        // effect of the choice as well.
        return RunPopup([id] { return PositionOfId(startMenu, id); });
    }

    DWORD thread_ = 0;
    std::vector<HWND> tasks_;
};

// --- building the start menu ---------------------------------------------------

TEST_F(StartMenuTest, SubFoldersFirstThenShortcutsWithIdsInSearchOrder)
{
    // Of these files, four shortcuts may appear: two at the top and two in Games. The text files
    // do not end in ".lnk", and Buried.lnk lies one level too deep.
    MakeShortcut(L"Notes.lnk", L"\\Program Disk\\notes.exe");
    MakeShortcut(L"Clock.lnk", L"\\Program Disk\\clock.exe");
    WriteText(Menu(L"readme.txt"), "not a shortcut");
    WriteText(Menu(L"old.lnk.txt"), "not a shortcut either");
    MakeFolder(L"Games");
    MakeShortcut(L"Games\\Chess.lnk", L"\\Program Disk\\chess.exe");
    MakeShortcut(L"Games\\Mines.lnk", L"\\Program Disk\\mines.exe");
    MakeFolder(L"Games\\Deep");
    MakeShortcut(L"Games\\Deep\\Buried.lnk", L"\\Program Disk\\buried.exe");
    MakeFolder(L"Tools");
    CreateMainWindow();

    // The order the file system gives, which the menu follows.
    std::vector<std::wstring> folders, shortcuts;
    WIN32_FIND_DATAW found;
    HANDLE search = DeviceFindFirstFile((Menu() + L"*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.insert(folders.begin(), name);  // each one goes to the top
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, L".lnk") == 0)
            shortcuts.push_back(name.substr(0, name.size() - 4));
    } while (DeviceFindNextFile(search, &found));
    FindClose(search);
    ASSERT_EQ(folders.size(), 2u);
    ASSERT_EQ(shortcuts.size(), 2u);

    const std::vector<Entry> entries = EntriesOf(startMenu);
    // Two sub-folders, two shortcuts and the separator.
    ASSERT_EQ(entries.size(), 5u);
    std::vector<UINT> ids;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(entries[i].subMenu, nullptr);
        EXPECT_TRUE(entries[i].ownerDrawn);
        ASSERT_NE(DataText(entries[i]), nullptr);
        EXPECT_EQ(std::wstring(DataText(entries[i])), folders[i]);
        // The name lives in the store, after its empty first position.
        EXPECT_GT(DataText(entries[i]), folderNameStore);
        EXPECT_LT(DataText(entries[i]), folderNameStore + kFolderNameStoreChars);
        for (const Entry& inside : EntriesOf(entries[i].subMenu)) {
            // The pointers are compared, not the texts: a shortcut in a sub-folder shares the very
            // name in the store that its sub-folder's entry uses.
            EXPECT_EQ(inside.data, entries[i].data) << "a sub-folder's shortcut names its sub-folder";
            EXPECT_TRUE(inside.text == L"Chess" || inside.text == L"Mines") << "only the sub-folder's own shortcuts";
            ids.push_back(inside.id);
        }
    }
    // Which of the two folders comes first is up to the file system, so the sub-menus are matched
    // by name.
    const HMENU games = folders[0] == L"Games" ? entries[0].subMenu : entries[1].subMenu;
    const HMENU tools = folders[0] == L"Games" ? entries[1].subMenu : entries[0].subMenu;
    EXPECT_EQ(GetMenuItemCount(games), 2);
    EXPECT_EQ(GetMenuItemCount(tools), 0) << "a sub-folder without shortcuts keeps an empty sub-menu";
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(entries[i].text, shortcuts[i - 2]);
        EXPECT_EQ(DataText(entries[i]), folderNameStore) << "a top-level shortcut points at the empty name";
        ids.push_back(entries[i].id);
    }
    EXPECT_EQ(folderNameStore[0], 0);
    std::sort(ids.begin(), ids.end());
    // Sorted, the ids of both levels together must be 1 to 4, which shows that none is given twice
    // and that files left out use none up.
    EXPECT_EQ(ids, (std::vector<UINT>{1, 2, 3, 4}));
    EXPECT_TRUE(entries[4].separator);
    EXPECT_EQ(entries[4].id, kStartMenuSeparatorId);
}

TEST_F(StartMenuTest, OnlyPlainFoldersAreSubFolders)
{
    MakeFolder(L"Hidden");
    MakeShortcut(L"Hidden\\Secret.lnk", L"\\Program Disk\\notes.exe");
    ASSERT_TRUE(SetFileAttributesW(Menu(L"Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Setting the hidden attribute leaves the directory attribute in place. Checked here because
    // the test would prove nothing if the folder were not really hidden.
    ASSERT_EQ(GetFileAttributesW(Menu(L"Hidden").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    MakeFolder(L"Plain.lnk");  // a folder, whatever its name says
    CreateMainWindow();
    const std::vector<Entry> entries = EntriesOf(startMenu);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(DataText(entries[0]), L"Plain.lnk");
    EXPECT_EQ(GetMenuItemCount(entries[0].subMenu), 0);
}

TEST_F(StartMenuTest, NothingAddedMeansNoSeparator)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        int entries;
    };
    // The cases build on one another in one folder, so their order counts: the first needs the
    // startmenu folder to be absent. In the last, the sub-folder gives one entry, but without a
    // shortcut no separator follows it.
    const Case cases[] = {
        {"no startmenu folder", [] {}, 0},
        {"an empty folder", [this] { CreateDirectoryW(Menu().c_str(), nullptr); }, 0},
        {"only an empty sub-folder", [this] { MakeFolder(L"Empty"); }, 1},
    };
    CreateMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        BuildStartMenu();
        ASSERT_NE(startMenu, nullptr);
        const std::vector<Entry> entries = EntriesOf(startMenu);
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.entries));
        for (const Entry& e : entries)
            EXPECT_FALSE(e.separator);
    }
}

TEST_F(StartMenuTest, RebuildingDestroysTheOldMenuAndReadsTheFolderAgain)
{
    MakeFolder(L"Games");
    MakeShortcut(L"Games\\Chess.lnk", L"\\Program Disk\\chess.exe");
    CreateMainWindow();
    const HMENU old = startMenu;
    // Games is the one sub-folder and sub-folders come first, so it is at position 0.
    const HMENU oldGames = GetSubMenu(old, 0);
    ASSERT_NE(oldGames, nullptr);
    MakeShortcut(L"Notes.lnk", L"\\Program Disk\\notes.exe");

    BuildStartMenu();

    EXPECT_FALSE(IsMenu(oldGames));
    // The new menu may be given the handle value of the old one. A handle that is still valid is
    // therefore accepted if it is the current startMenu.
    EXPECT_FALSE(IsMenu(old) && old != startMenu);
    const std::vector<Entry> entries = EntriesOf(startMenu);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(DataText(entries[0]), L"Games");
    EXPECT_EQ(entries[1].text, L"Notes");
    EXPECT_EQ(entries[2].id, kStartMenuSeparatorId);
}

TEST_F(StartMenuTest, TheNameStoreTakesOnlyNamesThatFitWhole)
{
    // 1 + 3 * 141 characters would not fit the 300 of the store: two fit.
    std::vector<std::wstring> names;
    // Each name has 140 characters and takes 141 with its terminator. Two end at 1 + 2 * 141 =
    // 283, within the 300; a third would end at 424 and is left out whole, not shortened.
    for (wchar_t last : {L'1', L'2', L'3'}) {
        names.push_back(std::wstring(139, L'f') + last);
        MakeFolder(names.back());
        // Too long a path to start it from: it is left out.
        MakeShortcut(names.back() + L"\\A.lnk", L"\\Program Disk\\notes.exe");
    }
    CreateMainWindow();
    const std::vector<Entry> entries = EntriesOf(startMenu);
    ASSERT_EQ(entries.size(), 2u);
    std::vector<std::wstring> kept;
    for (const Entry& e : entries) {
        ASSERT_NE(e.subMenu, nullptr);
        kept.push_back(DataText(e));
        EXPECT_EQ(GetMenuItemCount(e.subMenu), 0);
        EXPECT_LE(DataText(e) + kept.back().size() + 1, folderNameStore + kFolderNameStoreChars);
    }
    // In the store one after the other, each with its terminator.
    EXPECT_EQ(std::wstring(folderNameStore + 1), kept[1]);
    EXPECT_EQ(std::wstring(folderNameStore + 1 + 141), kept[0]);
    EXPECT_NE(kept[0], kept[1]);
}

TEST_F(StartMenuTest, ShortcutsBeyondTheLimitsAreLeftOut)
{
    // The path of the program folder, "startmenu\" and the file name must fit
    // 120 characters.
    const size_t room = kTargetChars - 1 - Menu().size();
    MakeShortcut(std::wstring(room - 4, L'a') + L".lnk", L"\\Program Disk\\notes.exe");
    MakeShortcut(std::wstring(room - 3, L'b') + L".lnk", L"\\Program Disk\\notes.exe");
    CreateMainWindow();
    std::vector<Entry> entries = EntriesOf(startMenu);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, std::wstring(room - 4, L'a'));

    // Ids stop below the separator's: 198 shortcuts at most.
    for (int i = 0; i < 200; ++i)
        MakeShortcut(L"s" + std::to_wstring(i) + L".lnk", L"\\Program Disk\\notes.exe");
    BuildStartMenu();
    entries = EntriesOf(startMenu);
    // 201 shortcuts would fit by their paths, the 200 new ones and the "a" one. The menu stops at
    // 198 and adds the separator, which makes 199 entries.
    ASSERT_EQ(entries.size(), 199u);
    for (size_t i = 0; i < 198; ++i)
        EXPECT_EQ(entries[i].id, i + 1);
    EXPECT_TRUE(entries[198].separator);
    EXPECT_EQ(entries[198].id, kStartMenuSeparatorId);
}

// --- the main window's part ------------------------------------------------------

TEST_F(StartMenuTest, TheWindowOwnsBrushesStoreAndMenu)
{
    MakeShortcut(L"Notes.lnk", L"\\Program Disk\\notes.exe");
    CreateMainWindow();
    ASSERT_NE(folderNameStore, nullptr);
    EXPECT_EQ(GetMenuItemCount(startMenu), 2);
    // Pointers to the shell's variables, not copies of the handles, so that the loop after the
    // colour change sees the new brushes.
    const std::pair<HBRUSH*, int> brushes[] = {{&menuBrush, COLOR_MENU}, {&highlightBrush, COLOR_HIGHLIGHT}};
    std::vector<HBRUSH> before;
    for (const auto& [brush, colour] : brushes) {
        LOGBRUSH look = {};
        ASSERT_EQ(GetObjectType(*brush), DWORD(OBJ_BRUSH));
        GetObjectW(*brush, sizeof(look), &look);
        EXPECT_EQ(look.lbColor, GetSysColor(colour));
        before.push_back(*brush);
    }

    EXPECT_EQ(SendMessageW(mainWindow, WM_SYSCOLORCHANGE, 0, 0), 0);
    for (size_t i = 0; i < 2; ++i) {
        HBRUSH now = *brushes[i].first;
        EXPECT_EQ(GetObjectType(now), DWORD(OBJ_BRUSH));
        // The old one is gone (its handle may serve the new one).
        EXPECT_TRUE(now == before[i] || GetObjectType(before[i]) == 0);
        before[i] = now;
    }

    const HMENU menu = startMenu;
    DestroyWindow(mainWindow);
    mainWindow = nullptr;
    // The window's destruction freed the shell's state. A fresh one is needed for the variables
    // read below and for TearDown, which does not make one when mainWindow is null.
    AllocateShellState();
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(startMenu, nullptr);
    EXPECT_EQ(folderNameStore, nullptr);
    EXPECT_EQ(menuBrush, nullptr);
    EXPECT_EQ(highlightBrush, nullptr);
    // The handles held here are the brushes in use after the colour change; destroying the window
    // must have deleted them.
    for (HBRUSH old : before)
        EXPECT_EQ(GetObjectType(old), 0u);
}

TEST_F(StartMenuTest, TapsOnTheFirstIconOpenThePopupAndPassingOverItDoesNot)
{
    CreateMainWindow();
    const struct {
        LPARAM notification;
        bool opens;
    } cases[] = {{WM_LBUTTONDOWN, true}, {WM_LBUTTONUP, true}, {WM_MOUSEMOVE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        // Starts at -1 so that the expected 0 must come from the window procedure. SendMessageW
        // returns only after the popup has closed, and RunPopup, given no pick, closes it with
        // Escape.
        LRESULT result = -1;
        const bool shown = RunPopup(nullptr, nullptr, [&] {
            result = SendMessageW(mainWindow, kStartMenuNotification, kStartMenuIconId, c.notification);
        });
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(result, 0);
    }
}

// --- the task list -----------------------------------------------------------------

TEST_F(StartMenuTest, TasksAreTheVisibleTitledWindowsThenTheHomeScreen)
{
    MakeShortcut(L"Notes.lnk", L"\\Program Disk\\notes.exe");
    CreateMainWindow();
    HWND first = AddTask(L"Start menu task one");
    HWND second = AddTask(L"Start menu task two");
    HWND hidden = AddTask(L"Start menu hidden task", WS_POPUP);
    HWND untitled = AddTask(L"");

    std::vector<Entry> shown;
    // Read while the popup is open, because the tasks are taken off the menu again when it closes.
    ASSERT_TRUE(RunPopup(nullptr, [&] { shown = EntriesOf(startMenu); }));

    // A lower limit: two start menu entries, the two tasks made here and the four at the end.
    // Windows of other programs on the device may be listed too.
    ASSERT_GE(shown.size(), 2u + 2u + 4u);
    EXPECT_EQ(shown[0].text, L"Notes");
    EXPECT_EQ(shown[1].id, kStartMenuSeparatorId);
    size_t at = 2;
    std::vector<HWND> listed;
    for (; at < shown.size() && shown[at].id >= kFirstTaskId; ++at) {
        EXPECT_EQ(shown[at].id, kFirstTaskId + (at - 2)) << "task ids count up from 700";
        EXPECT_TRUE(shown[at].ownerDrawn);
        listed.push_back(reinterpret_cast<HWND>(shown[at].data));
    }
    // Refers to listed itself, so the same check serves again after the list has been refilled for
    // the second popup.
    auto has = [&](HWND w) { return std::find(listed.begin(), listed.end(), w) != listed.end(); };
    EXPECT_TRUE(has(first));
    EXPECT_TRUE(has(second));
    EXPECT_FALSE(has(hidden));
    EXPECT_FALSE(has(untitled));
    EXPECT_FALSE(has(mainWindow)) << "the home screen is listed once, as its own entry";
    ASSERT_EQ(shown.size(), at + 4);
    EXPECT_EQ(shown[at].id, kHomeScreenEntryId);
    EXPECT_TRUE(shown[at].ownerDrawn);
    EXPECT_EQ(reinterpret_cast<HWND>(shown[at].data), mainWindow);
    EXPECT_TRUE(shown[at + 1].separator);
    EXPECT_EQ(shown[at + 1].id, kTaskSeparatorId);
    EXPECT_EQ(shown[at + 2].id, kCloseAllId);
    int load = -1;
    wchar_t tail[40] = {};
    // "%d" takes the load, and "%39ls" takes what follows up to the next blank, which has to be
    // the percent sign alone. The number is then put back to compare the whole text.
    ASSERT_EQ(swscanf(shown[at + 2].text.c_str(), L"Close All (%d%39ls", &load, tail), 2) << shown[at + 2].text;
    EXPECT_STREQ(tail, L"%");
    EXPECT_EQ(shown[at + 2].text, L"Close All (" + std::to_wstring(load) + L"% memory used)");
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    EXPECT_EQ(shown[at + 3].id, kCancelId);
    EXPECT_EQ(shown[at + 3].text, L"Cancel");

    // Afterwards only the start menu is left; the next popup lists afresh.
    const std::vector<Entry> after = EntriesOf(startMenu);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].text, L"Notes");
    // One task goes and another comes between the popups, so a list kept from the first popup
    // would fail both checks below.
    DestroyWindow(first);
    HWND third = AddTask(L"Start menu task three");
    listed.clear();
    ASSERT_TRUE(RunPopup(nullptr, [&] {
        for (const Entry& e : EntriesOf(startMenu))
            if (e.id >= kFirstTaskId)
                listed.push_back(reinterpret_cast<HWND>(e.data));
    }));
    EXPECT_FALSE(has(first));
    EXPECT_TRUE(has(third));
    EXPECT_EQ(GetMenuItemCount(startMenu), 2);
}

// --- drawing ------------------------------------------------------------------------

class StartMenuDrawing : public StartMenuTest {
protected:
    void SetUp() override
    {
        StartMenuTest::SetUp();
        CreateMainWindow();
        // Fourteen 12 x 12 images, each of its own colour.
        savedIcons_ = pimIcons;
        pimIcons = ImageList_Create(12, 12, ILC_MASK | ILC_COLOR24, kPimImageCount, 0);
        HDC screen = GetDC(nullptr);
        HBITMAP strip = CreateCompatibleBitmap(screen, 12 * kPimImageCount, 12);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, strip);
        for (int i = 0; i < kPimImageCount; ++i) {
            RECT r = {12 * i, 0, 12 * i + 12, 12};
            HBRUSH brush = CreateSolidBrush(ImageColour(i));
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        // The bitmap must leave the device context before the image list reads it, as a bitmap
        // still selected into one cannot be used there. The image list keeps its own copy, so the
        // strip can be deleted afterwards.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ImageList_AddMasked(pimIcons, strip, RGB(0, 0, 255));
        DeleteObject(strip);
    }
    void TearDown() override
    {
        ImageList_Destroy(pimIcons);
        pimIcons = savedIcons_;
        StartMenuTest::TearDown();
    }

    // Gives colours that are told apart at a glance in a failed test: image 9 is RGB(155, 95, 90).
    // Red is at least 20, so no image matches the mask colour RGB(0, 0, 255) and turns
    // transparent.
    static COLORREF ImageColour(int i) { return RGB(20 + 15 * i, 230 - 15 * i, 90 + (i % 3) * 40); }

    // Draws one entry over the whole picture through the window procedure.
    LRESULT Draw(UINT id, ULONG_PTR data, UINT state)
    {
        RECT all = {0, 0, kWidth, kHeight};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // White first, so that pixels from the entry drawn before cannot pass for this one's.
        FillRect(canvas_.dc(), &all, white);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_MENU;
        item.itemID = id;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hDC = canvas_.dc();
        item.rcItem = all;
        item.itemData = data;
        return SendMessageW(mainWindow, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    COLORREF At(int x, int y) const { return canvas_.At(x, y); }
    // Whether anything but the background shows where the text goes.
    bool TextDrawn(COLORREF background) const
    {
        // Starts at x 18, clear of the icon, which covers x 1 to 12. It can therefore tell that
        // some text was drawn, not which.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 18; x < kWidth; ++x)
                if (At(x, y) != background)
                    return true;
        return false;
    }

    static constexpr int kWidth = 120;
    static constexpr int kHeight = 20;
    HIMAGELIST savedIcons_ = nullptr;
    velktest::Canvas canvas_{kWidth, kHeight};
};

TEST_F(StartMenuDrawing, MeasuredFiftyByTwentyForMenusOnly)
{
    MEASUREITEMSTRUCT item = {};
    item.CtlType = ODT_MENU;
    EXPECT_EQ(SendMessageW(mainWindow, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item)), TRUE);
    EXPECT_EQ(item.itemWidth, 50u);
    EXPECT_EQ(item.itemHeight, 20u);
    MEASUREITEMSTRUCT other = {};
    other.CtlType = ODT_LISTBOX;
    other.itemWidth = 7;
    other.itemHeight = 9;
    // Another control type is answered with TRUE as well, but its sizes must stay as they came in,
    // 7 by 9.
    EXPECT_EQ(SendMessageW(mainWindow, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other)), TRUE);
    EXPECT_EQ(other.itemWidth, 7u);
    EXPECT_EQ(other.itemHeight, 9u);
}

TEST_F(StartMenuDrawing, EntriesShowTheirIconAndTextOnTheStateColour)
{
    static const wchar_t kFolder[] = L"Games";
    HWND task = AddTask(L"Start menu drawn task");
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // With equal colours the selected and the plain cases could not be told apart.
    ASSERT_NE(menu, highlight);
    const ULONG_PTR folderHandle = 0x12340;  // a sub-menu's id lies outside 600-800
    // The meaning of data depends on the id: a name for a sub-folder, a window handle for tasks
    // and the home screen. The icon sits at y 3 for sub-folders and at y 5 for the others. An
    // entry both selected and checked gets the plain menu colour.
    const struct {
        const char* what;
        UINT id;
        ULONG_PTR data;
        UINT state;
        int image;
        int imageTop;
        COLORREF fill;
    } cases[] = {
        {"sub-folder", static_cast<UINT>(folderHandle), reinterpret_cast<ULONG_PTR>(kFolder), 0, kImageSubMenu, 3,
         menu},
        {"sub-folder, selected", static_cast<UINT>(folderHandle), reinterpret_cast<ULONG_PTR>(kFolder), ODS_SELECTED,
         kImageSubMenu, 3, highlight},
        {"sub-folder, selected and checked", static_cast<UINT>(folderHandle), reinterpret_cast<ULONG_PTR>(kFolder),
         ODS_SELECTED | ODS_CHECKED, kImageSubMenu, 3, menu},
        {"task", kFirstTaskId, reinterpret_cast<ULONG_PTR>(task), 0, kImageTask, 5, menu},
        {"task, selected", kFirstTaskId + 3, reinterpret_cast<ULONG_PTR>(task), ODS_SELECTED, kImageTask, 5,
         highlight},
        {"home screen", kHomeScreenEntryId, reinterpret_cast<ULONG_PTR>(mainWindow), 0, kImageBlank, 5, menu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(c.id, c.data, c.state), TRUE);
        // Two points outside icon and text: x 15 lies between the icon's last column, 12, and the
        // text area from 18, and the other is the bottom left corner. They show that the fill
        // covers the whole entry.
        EXPECT_EQ(At(15, 1), c.fill);
        EXPECT_EQ(At(0, kHeight - 1), c.fill);
        // The image at (1, top): its first and last pixels, nothing above it.
        EXPECT_EQ(At(1, c.imageTop), ImageColour(c.image));
        EXPECT_EQ(At(12, c.imageTop + 11), ImageColour(c.image));
        EXPECT_EQ(At(6, c.imageTop - 1), c.fill);
        EXPECT_EQ(At(13, c.imageTop + 5), c.fill);
        EXPECT_TRUE(TextDrawn(c.fill));
    }
    // An entry without a text to show draws only its icon.
    EXPECT_EQ(Draw(static_cast<UINT>(folderHandle), reinterpret_cast<ULONG_PTR>(L""), 0), TRUE);
    EXPECT_FALSE(TextDrawn(menu));
    // The sub-folder icon covers y 3 to 14, so (6,8) lies inside it and shows that the icon is
    // drawn even without a text.
    EXPECT_EQ(At(6, 8), ImageColour(9));
}

// --- choices that reach the device ----------------------------------------------------
// They move the pointer, start programs or end the device's applications, so
// they run alone (see CMakeLists.txt).

// A value under AppCategory\00 (programs that Close All spares) for one test.
class SparedProgram {
public:
    explicit SparedProgram(const std::wstring& program)
    {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
            ERROR_SUCCESS) {
            // A null key tells the destructor that there is nothing to remove. ok() stays false,
            // and the test has to check it before it goes on.
            key_ = nullptr;
            return;
        }
        ok_ = RegSetValueExW(key_, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                             static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    // Removes the value but leaves the key, which may hold values of others.
    ~SparedProgram()
    {
        if (!key_)
            return;
        RegDeleteValueW(key_, name_.c_str());
        RegCloseKey(key_);
    }
    // A copy would remove the value and close the key a second time.
    SparedProgram(const SparedProgram&) = delete;
    SparedProgram& operator=(const SparedProgram&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Casio\\COShell\\AppCategory\\00";
    // The process id in the name keeps test programs that run side by side from removing each
    // other's value.
    std::wstring name_ = L"StartMenuTest" + std::to_wstring(GetCurrentProcessId());
    HKEY key_ = nullptr;
    bool ok_ = false;
};

class StartMenuSerial : public StartMenuTest {
protected:
    void SetUp() override
    {
        StartMenuTest::SetUp();
        ASSERT_TRUE(devicetest::PrepareTestFolder());
        GetCursorPos(&savedCursor_);
    }
    // Probes are ended before their folder is removed, because Windows does not delete the file of
    // a program that is still running.
    void TearDown() override
    {
        SetCursorPos(savedCursor_.x, savedCursor_.y);
        devicetest::EndProbes();
        devicetest::RemoveTestFolder();
        StartMenuTest::TearDown();
    }

    // A shortcut to the probe, which writes its command line to output.
    void MakeProbeShortcut(const std::wstring& name, const wchar_t* output)
    {
        // The shortcut names program and output file by their path on the device, while
        // ProbeOutput gives the host's path to the same folder, through which the test reads the
        // result.
        MakeShortcut(name, devicetest::FolderDevice() + L"\\coshprobe.exe",
                     L"\"" + devicetest::FolderDevice() + L"\\" + output + L"\"");
    }
    std::wstring ProbeOutput(const wchar_t* name) const { return devicetest::FolderHost() + L"\\" + name; }

    // Taps the entry at position of the open popup at screen x, as the stylus
    // does: down and up at the same point.
    static bool TapEntry(HWND popup, int position, int x)
    {
        RECT entry;
        if (position < 0 || !GetMenuItemRect(popup, startMenu, position, &entry))
            return false;
        const int y = (entry.top + entry.bottom) / 2;
        INPUT input[2] = {};
        const DWORD flags[2] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
        for (int i = 0; i < 2; ++i) {
            input[i].type = INPUT_MOUSE;
            // Absolute mouse input runs from 0 to 65535 over the screen. Half the divisor is added
            // to round to the nearest step: x 0 gives 0, and the last column, kScreenWidth - 1,
            // gives 65535.
            input[i].mi.dx = (x * 65535 + kScreenWidth / 2) / (kScreenWidth - 1);
            input[i].mi.dy = (y * 65535 + kScreenHeight / 2) / (kScreenHeight - 1);
            // Both events carry the position, so press and release hit the same point wherever the
            // pointer was before.
            input[i].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags[i];
        }
        return SendInput(2, input, sizeof(INPUT)) == 2;
    }

    POINT savedCursor_ = {};
};

TEST_F(StartMenuSerial, TheHomeScreenEntryAndCancel)
{
    CreateMainWindow();
    HWND other = AddTask(L"Start menu front task");
    // Another window is put in front first. Otherwise neither check would show anything: Cancel
    // has to leave it there, and the home screen entry has to replace it.
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    ASSERT_TRUE(Choose(kCancelId));
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(IsWindow(other));
    ASSERT_TRUE(Choose(kHomeScreenEntryId));
    EXPECT_EQ(GetForegroundWindow(), mainWindow);
    EXPECT_EQ(GetMenuItemCount(startMenu), 0);
}

TEST_F(StartMenuSerial, ChosenShortcutsStartFromTheirFolder)
{
    MakeProbeShortcut(L"Notes.lnk", L"notes.txt");
    MakeFolder(L"Games");
    MakeProbeShortcut(L"Games\\Chess.lnk", L"chess.txt");
    CreateMainWindow();
    ASSERT_EQ(GetMenuItemCount(startMenu), 3);

    const HMENU games = GetSubMenu(startMenu, 0);
    ASSERT_NE(games, nullptr);
    // Chosen by its text, since its id depends on the order in which the file system gives the
    // folder and the file.
    ASSERT_TRUE(RunPopup([] { return PositionOf(startMenu, [](const Entry& e) { return e.text == L"Notes"; }); }));
    EXPECT_EQ(devicetest::WaitForText(ProbeOutput(L"notes.txt")),
              L"\"" + devicetest::FolderDevice() + L"\\notes.txt\"");
    EXPECT_FALSE(devicetest::FileExists(ProbeOutput(L"chess.txt")));

    // Into the sub-menu and its first entry.
    ASSERT_TRUE(RunPopup(nullptr, nullptr, nullptr, [&](HWND popup) {
        if (!HighlightPosition(popup, startMenu, 0))
            return Then::Cancel;
        PostMessageW(popup, WM_KEYDOWN, VK_RIGHT, 0);
        // Enter is sent only after the sub-menu's first entry is highlighted; sent earlier, it
        // could act on the sub-folder's entry instead.
        return WaitFor([&] { return HighlightedPosition(games) == 0; }) ? Then::Choose : Then::Cancel;
    }));
    EXPECT_EQ(devicetest::WaitForText(ProbeOutput(L"chess.txt")),
              L"\"" + devicetest::FolderDevice() + L"\\chess.txt\"");
    EXPECT_EQ(GetMenuItemCount(startMenu), 3);
}

// The chosen entry keeps nothing of the popup: no highlight is left on it
// (the sign of a focus the next popup would clear by a position that need no
// longer exist once the tasks are gone), and the next popup works as before.
TEST_F(StartMenuSerial, NothingOfThePopupStaysOnTheChosenEntry)
{
    MakeProbeShortcut(L"Notes.lnk", L"notes.txt");
    CreateMainWindow();
    AddTask(L"Start menu task one");
    AddTask(L"Start menu task two");
    // Notes.lnk is the one shortcut, so it has the first id. The wait for its output then shows
    // that the choice really took place before the leftovers are looked at.
    ASSERT_TRUE(Choose(kFirstShortcutId));
    EXPECT_FALSE(devicetest::WaitForText(ProbeOutput(L"notes.txt")).empty());
    ASSERT_EQ(GetMenuItemCount(startMenu), 2);
    for (int position = 0; position < 2; ++position) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoW(startMenu, position, TRUE, &info));
        EXPECT_FALSE(info.fState & MFS_HILITE) << "entry " << position << " is left highlighted";
    }
    ASSERT_TRUE(Choose(kCancelId));
    EXPECT_EQ(GetMenuItemCount(startMenu), 2);
}

TEST_F(StartMenuSerial, ATaskTouchedAtItsLeftEndClosesFurtherRightComesToTheFront)
{
    CreateMainWindow();
    // 19 and 20 lie on either side of the limit: a touch at x 19 still closes the task, one at x
    // 20 brings it to the front.
    const struct {
        int penX;
        bool closes;
    } cases[] = {{6, true}, {19, true}, {20, false}, {120, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.penX);
        HWND task = AddTask(L"Start menu chosen task");
        SetForegroundWindow(mainWindow);
        ASSERT_EQ(GetForegroundWindow(), mainWindow);
        bool tapped = false;
        ASSERT_TRUE(RunPopup(nullptr, nullptr, nullptr, [&](HWND popup) {
            const int position = PositionOf(startMenu, [task](const Entry& e) {
                return e.id >= kFirstTaskId && reinterpret_cast<HWND>(e.data) == task;
            });
            tapped = TapEntry(popup, position, c.penX);
            // A tap that was sent ends the popup by itself, so no key may follow it; if it could
            // not be sent, the popup is cancelled.
            return tapped ? Then::Wait : Then::Cancel;
        }));
        ASSERT_TRUE(tapped);
        // The task belongs to this thread, so a message posted to it takes effect only once the
        // queue has been worked through. The checks below come after that.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(IsWindow(task) == FALSE, c.closes);
        EXPECT_EQ(GetForegroundWindow() == task, !c.closes);
        EXPECT_EQ(GetMenuItemCount(startMenu), 0);
        if (IsWindow(task))
            DestroyWindow(task);
    }
}

TEST_F(StartMenuSerial, CloseAllEndsTheDevicesApplications)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = wcsrchr(self, L'\\');
    // Made before Close All is chosen and kept until the end of the test; without it the test
    // program would count among the applications to be ended.
    SparedProgram spare(name ? name + 1 : self);  // this test program, as the home screen is on the device
    ASSERT_TRUE(spare.ok());
    const std::wstring output = ProbeOutput(L"running.txt");
    PROCESS_INFORMATION probe = {};
    ASSERT_TRUE(devicetest::Start(devicetest::FolderHost() + L"\\coshprobe.exe",
                                  L"\"" + devicetest::FolderDevice() + L"\\running.txt\" /window", &probe));
    CloseHandle(probe.hThread);
    // The probe must be up before Close All is chosen. Its output file is the sign of that, and
    // the file ending in ".closed" is the later sign that its window was closed.
    ASSERT_TRUE(WaitFor([&] { return devicetest::FileExists(output); }));
    CreateMainWindow();

    ASSERT_TRUE(Choose(kCloseAllId));

    EXPECT_TRUE(WaitFor([&] { return devicetest::FileExists(output + L".closed"); }));
    EXPECT_EQ(WaitForSingleObject(probe.hProcess, devicetest::kWaitMs), WAIT_OBJECT_0);
    CloseHandle(probe.hProcess);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(IsWindow(mainWindow)) << "a spared program keeps its windows";
}

}  // namespace
