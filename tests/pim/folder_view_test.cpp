// The PIM window's folder view on folder trees of the test's own: the title and
// path menu, the filters, the entries and their order, going in and up,
// opening files through the device shell, the path limit, and the ways in
// (options commands, folder links, the title strip's path menu).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_path.h"
#include "folder_fixture.h"
#include "folder_view.h"
#include "picker_driver.h"
#include "pim_window.h"
#include "resource.h"
#include "start_menu.h"
#include "state.h"
#include "text.h"

namespace {

using modal::WaitFor;

// The buffer starts zeroed, so a window without text, or a failed call, gives an empty string.
// Texts longer than 255 characters come back cut.
std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

// Callback for EnumChildWindows. lParam is the address of the caller's string, which grows by the
// text of one static control at a time. The class name is compared without regard to case.
BOOL CALLBACK AppendStatic(HWND child, LPARAM lParam)
{
    wchar_t name[16] = {};
    GetClassNameW(child, name, ARRAYSIZE(name));
    if (_wcsicmp(name, L"Static") == 0)
        *reinterpret_cast<std::wstring*>(lParam) += WindowText(child);
    // TRUE keeps the enumeration going; FALSE would stop it at this child and lose the texts of
    // the ones after it.
    return TRUE;
}

// The texts of a message box's static controls, in order.
std::wstring StaticText(HWND box)
{
    std::wstring text;
    // EnumChildWindows returns only after its last callback, so handing out the address of a local
    // string is fine here.
    EnumChildWindows(box, AppendStatic, reinterpret_cast<LPARAM>(&text));
    return text;
}

// The root's entries are read once and kept. Each path into one of Wine's folders must then give
// the same title, the same path menu and an equal list, which shows that the view fell back to the
// root.
TEST_F(FolderViewTest, TheRootListsTheDevicesFoldersAndWinesOwnAreNotEntered)
{
    // Reads the entries anew at each call, so the result follows whichever folder the view shows
    // at that moment. Only entries with the folder icon count; the parent entry has its own icon
    // and drops out.
    auto listedFolders = [] {
        std::vector<std::wstring> folders;
        for (const Entry& entry : Entries())
            if (entry.icon == kImageFolder)
                folders.push_back(entry.text);
        return folders;
    };
    // Compares without regard to case, as Windows does with file names, so a folder found under
    // another spelling still counts as listed.
    auto holds = [](const std::vector<std::wstring>& names, const wchar_t* name) {
        for (const std::wstring& listed : names)
            if (_wcsicmp(listed.c_str(), name) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(ShowPimWindow(L""));
    const std::vector<Entry> root = Entries();
    const std::vector<std::wstring> folders = listedFolders();
    for (const wchar_t* name : {L"Nand Disk", L"Program Disk", L"Storage Card", L"Windows"})
        EXPECT_TRUE(holds(folders, name)) << "the device's folder " << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"users", L"ProgramData", L"Program Files"})
        EXPECT_FALSE(holds(folders, name)) << "Wine's folder " << testing::PrintToString(std::wstring(name));

    // A folder of the same name deeper down is the device's own.
    ASSERT_TRUE(ShowPimWindow(L"\\Nand Disk"));
    // The same name was refused at the root a few lines up, so the filter must depend on where the
    // folder lies and not on its name alone.
    EXPECT_TRUE(holds(listedFolders(), L"Program Files"));

    // Asked for one of Wine's folders, the view shows the root instead, and
    // the path menu names no way into them.
    for (const wchar_t* path : {L"\\users", L"\\users\\root\\Desktop", L"\\Program Files", L"\\programdata",
                             L"users\\root"}) {
        // Names the path in any failure of this round, since the checks below are the same for all
        // five paths. They cover a folder below a hidden one, a different letter case and a path
        // without its leading backslash.
        SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
        ASSERT_TRUE(ShowPimWindow(path));
        EXPECT_EQ(std::wstring(pimTitle), L"My Device (*.*)");
        EXPECT_EQ(PathMenuLines(), ExpectedPathMenu({}));
        EXPECT_EQ(Entries(), root);
    }
}

// An empty path asks for the root. The test then opens the parent entry there and expects to stay,
// with the same title and the same entries as before.
TEST_F(FolderViewTest, RootIsMyDeviceWithTheFiltersOnlyAndItsParentIsItself)
{
    ASSERT_TRUE(ShowPimWindow(L""));
    EXPECT_FALSE(pimMode);
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    EXPECT_EQ(std::wstring(pimTitle), L"My Device (*.*)");
    EXPECT_EQ(PathMenuLines(), ExpectedPathMenu({}));
    std::vector<Entry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], (Entry{kParentText, kImageParent}));
    // Index 0 belongs to the parent entry, so a folder that is really listed has an index of 1 or
    // more.
    EXPECT_GE(IndexOfEntry(L"Nand Disk"), 1) << "the device's folders are listed";
    EXPECT_EQ(entries[static_cast<size_t>(IndexOfEntry(L"Nand Disk"))].icon, kImageFolder);

    // Entry 0 is the parent entry. The root has nothing above it, so opening it must list the root
    // again rather than fail or leave the view empty.
    OpenEntry(0);
    EXPECT_EQ(std::wstring(pimTitle), L"My Device (*.*)");
    EXPECT_EQ(Entries(), entries);
    wchar_t shown[kTargetChars];
    // The root's path is the empty string, and the call still returns TRUE: an empty result is a
    // valid answer here and no sign of failure.
    EXPECT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_STREQ(shown, L"");
}

// Goes from Docs up to Card by a path menu command, then tries the four filters on Docs, and last
// checks that a filter outlives a change of folder. The files differ in extension so that each
// filter leaves a different list.
TEST_F(FolderViewTest, PathMenuNamesTheWayDownAndFiltersListTheFolderAgain)
{
    const std::wstring docs = MakeFolder(L"Card\\Docs");
    MakeFolder(L"Card\\Docs\\Sub");
    MakeFile(L"Card\\Docs\\a.txt");
    MakeFile(L"Card\\Docs\\b.exe");
    MakeFile(L"Card\\Docs\\c.htm");
    MakeFile(L"Card\\top.txt");

    ASSERT_TRUE(ShowPimWindow(docs.c_str()));
    // The test's folders lie below a base folder, so the expected menu starts with the base's own
    // components and only then names Card and Docs.
    std::vector<std::wstring> components = BaseComponents();
    components.push_back(L"Card");
    components.push_back(L"Docs");
    EXPECT_EQ(PathMenuLines(), ExpectedPathMenu(components));
    EXPECT_EQ(std::wstring(pimTitle), L"Docs (*.*)");
    wchar_t shown[kTargetChars];
    ASSERT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_EQ(std::wstring(shown), docs);

    // The component "Card" shows the folder that ends in it.
    const UINT card = static_cast<UINT>(components.size());  // its command: 2 + index
    OnPathMenu(card);
    EXPECT_EQ(std::wstring(pimTitle), L"Card (*.*)");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"Docs", kImageFolder},
                                              {L"top.txt", kImageBlank}}));

    // Sub appears in each expected list: the filters choose among files and leave folders alone.
    // The title shows the pattern that belongs to the command.
    struct Case {
        UINT command;
        const wchar_t* title;
        std::vector<Entry> entries;
    } cases[] = {
        {2002, L"Docs (*.txt)", {{kParentText, kImageParent}, {L"Sub", kImageFolder}, {L"a.txt", kImageBlank}}},
        {2001, L"Docs (*.exe)", {{kParentText, kImageParent}, {L"Sub", kImageFolder}, {L"b.exe", kImageBlank}}},
        {2003, L"Docs (*.ht*)", {{kParentText, kImageParent}, {L"Sub", kImageFolder}, {L"c.htm", kImageBlank}}},
        {2000,
         L"Docs (*.*)",
         {{kParentText, kImageParent},
          {L"Sub", kImageFolder},
          {L"a.txt", kImageBlank},
          {L"b.exe", kImageBlank},
          {L"c.htm", kImageBlank}}},
    };
    for (const Case& c : cases) {
        // Docs is shown anew for each case, so that every command starts from the same folder
        // whatever the case before it did.
        ASSERT_TRUE(ShowPimWindow(docs.c_str()));
        OnPathMenu(c.command);
        EXPECT_EQ(std::wstring(pimTitle), c.title) << c.command;
        EXPECT_EQ(Entries(), c.entries) << c.command;
    }

    // The filter stays from folder to folder; Cancel and "My Device".
    OnPathMenu(2002);
    OnPathMenu(card);
    EXPECT_EQ(std::wstring(pimTitle), L"Card (*.txt)");
    OnPathMenu(kPathCancel);
    EXPECT_EQ(std::wstring(pimTitle), L"Card (*.txt)");
    OnPathMenu(kPathRoot);
    EXPECT_EQ(std::wstring(pimTitle), L"My Device (*.txt)");
}

// Tries both sides of the limit: a name of 39 characters still gets the filter after it, one of 40
// does not. The name itself is cut at 49 characters, which only the case of 60 reaches.
TEST_F(FolderViewTest, TitleCarriesTheFilterOnlyAfterShortNames)
{
    struct Case {
        size_t length;
        bool withFilter;
    } cases[] = {{39, true}, {40, false}, {45, false}, {60, false}};
    for (const Case& c : cases) {
        std::wstring name;
        // The letters run through the alphabet and begin again. A name of 60 cut to 49 characters
        // therefore ends in w, the letter for index 48 (48 % 26 = 22).
        for (size_t i = 0; i < c.length; ++i)
            name += static_cast<wchar_t>(L'a' + i % 26);
        const std::wstring folder = MakeFolder(name);
        ASSERT_TRUE(ShowPimWindow(folder.c_str())) << c.length;
        const std::wstring shownName = name.substr(0, 49);
        EXPECT_EQ(std::wstring(pimTitle), c.withFilter ? shownName + L" (*.*)" : shownName) << c.length;
    }
}

// The folders and files are made in the reverse of the expected order, so a view that kept the
// order of creation would fail.
TEST_F(FolderViewTest, FoldersComeFirstThenFilesByTheirFoldedFirstLetters)
{
    const std::wstring folder = MakeFolder(L"sorted");
    MakeFolder(L"sorted\\zeta");
    MakeFolder(L"sorted\\Alpha");
    MakeFile(L"sorted\\b.exe");
    MakeFile(L"sorted\\a.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent},
                                              {L"Alpha", kImageFolder},
                                              {L"zeta", kImageFolder},
                                              {L"a.txt", kImageBlank},
                                              {L"b.exe", kImageBlank}}));
    // A folder's key holds three characters and a file's holds four, so a file that starts with a
    // letter has the larger number and sorts after the folders. For a.txt the bytes are 41 for A,
    // 0E for the dot, 54 for T and 58 for X; the dot's 2E loses the same bit 20 that turns a (61)
    // into A (41).
    EXPECT_EQ(Keys(), (std::vector<LPARAM>{kParentKey, 0x414C50, 0x5A4554, 0x410E5458, 0x420E4558}));

    // Names whose first characters fold to nothing still come after the
    // parent entry, which a tap on the first entry takes for going up.
    const std::wstring blank = L"\u00A0\u00A0\u00A0";
    MakeFolder(L"sorted\\" + blank);
    // The folder was made after the last listing, so the view is shown again to read it in.
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    EXPECT_EQ(Entries()[0], (Entry{kParentText, kImageParent}));
    EXPECT_EQ(Entries()[1], (Entry{blank, kImageFolder}));
}

// Checks the key functions alone, without a window. Folder keys take the first three characters,
// file keys the first four, with the first character in the highest byte; ab as a file gives 41 42
// 00 00.
TEST_F(FolderViewTest, KeysFoldLetterCaseAndCountMissingCharactersAsZero)
{
    struct Case {
        const wchar_t* name;
        int32_t folder, file;
    } cases[] = {
        {L"abcd", 0x414243, 0x41424344},
        {L"ABCD", 0x414243, 0x41424344},
        {L"ab", 0x414200, 0x41420000},
        {L"a", 0x410000, 0x41000000},
        {L"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderKey(c.name), c.folder);
        EXPECT_EQ(FileKey(c.name), c.file);
    }
    // The parent's key must sort before 0, the key of a folder with an empty name, or the parent
    // entry could lose its place at the top.
    EXPECT_LT(CompareEntries(kParentKey, 0, 0), 0);
    // The file key of a is 0x41000000 and the folder key of zzz is 0x5A5A5A, so even an early file
    // letter comes after the last folder letter.
    EXPECT_GT(CompareEntries(FileKey(L"a"), FolderKey(L"zzz"), 0), 0);
    // Only the first four characters reach the key, so names that differ later, or only in case,
    // compare as equal.
    EXPECT_EQ(CompareEntries(FileKey(L"abcd"), FileKey(L"ABCDE"), 0), 0);
}

TEST_F(FolderViewTest, TappingEntriesGoesInAndUp)
{
    const std::wstring outer = MakeFolder(L"outer");
    const std::wstring inner = MakeFolder(L"outer\\inner");
    MakeFile(L"outer\\inner\\note.txt");
    ASSERT_TRUE(ShowPimWindow(outer.c_str()));
    const int index = IndexOfEntry(L"inner");
    // The tap point is computed from this index, so the test stops here if the entry is missing or
    // in another place.
    ASSERT_EQ(index, 1);
    // A tap on the entry, as the stylus makes it.
    TapList(EntryPoint(index));
    // The press may start the hold timer, and a finished tap must leave none running; otherwise it
    // could fire later as if the stylus were still held down.
    EXPECT_EQ(pimHoldTimer, 0u);
    EXPECT_EQ(std::wstring(pimTitle), L"inner (*.*)");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"note.txt", kImageBlank}}));
    wchar_t shown[kTargetChars];
    ASSERT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_EQ(std::wstring(shown), inner);

    // Entry 0 leads from inner back to outer. The path is read again as well as the title, because
    // a title shows only the last folder's name.
    TapList(EntryPoint(0));
    EXPECT_EQ(std::wstring(pimTitle), L"outer (*.*)");
    ASSERT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_EQ(std::wstring(shown), outer);
}

TEST_F(FolderViewTest, TappingAShortcutHandsItToTheDeviceShell)
{
    const std::wstring probe = InstallProbe();
    const std::wstring folder = MakeFolder(L"links");
    // The file does not exist yet. The probe creates it when it runs, so its appearance is the
    // sign that the shortcut was started with its argument.
    const std::wstring output = Path(L"started.txt");
    WriteProbeShortcut(folder + L"\\probe.lnk", probe, output);
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    const int index = IndexOfEntry(L"probe.lnk");
    ASSERT_EQ(index, 1);
    TapList(EntryPoint(index));
    // The program starts in a process of its own, some time after the tap has returned, so the
    // test polls for the file instead of checking once.
    EXPECT_TRUE(WaitFor([&] { return Exists(output); })) << "the shortcut's program ran";
    EXPECT_EQ(std::wstring(pimTitle), L"links (*.*)") << "the view stays";
}

TEST_F(FolderViewTest, TappingAProgramHandsItToTheDeviceShell)
{
    // The probe already runs with a window: the device shell then hands the
    // tap's (empty) command line to it instead of starting a second copy, and
    // the probe records what it got.
    const std::wstring probe = InstallProbe();
    const std::wstring output = Path(L"running.txt");
    // The program's path comes first, as a command line expects, and both paths stand in quotes
    // because they may contain spaces.
    std::wstring line = L"\"" + probe + L"\" \"" + output + L"\" /window";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line it gets, so it is handed the string's own
    // buffer and not a constant.
    ASSERT_TRUE(CreateProcessW(probe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // The thread handle is not needed. The process handle stays open to the end, both to wait on
    // it and because an open handle keeps the process id from being used again.
    CloseHandle(process.hThread);
    // The tap must come after this point: without the probe's window the device shell would find
    // nothing to hand the command line to and would start a second copy.
    EXPECT_TRUE(WaitFor([&] { return Exists(output); })) << "the probe's window is up";

    ASSERT_TRUE(ShowPimWindow(Base().c_str()));
    TapList(EntryPoint(IndexOfEntry(L"coshprobe.exe")));
    EXPECT_TRUE(WaitFor([&] { return Exists(output + L".b000"); })) << "the device shell reached the probe";
    EXPECT_EQ(ReadBytes(output + L".b000").size(), 0u) << "with no parameters";

    // Closed through its own window; other tests may run probes of their own.
    for (HWND window = FindWindowW(L"CoshProbe", nullptr); window;
         window = FindWindowExW(nullptr, window, L"CoshProbe", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process.dwProcessId)
            PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // If the probe does not end in time it is terminated, so that no process stays behind to
    // disturb later tests.
    if (WaitForSingleObject(process.hProcess, modal::kWaitMs) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
}

TEST_F(FolderViewTest, PathsThatDoNotFitAreNeitherShownNorOpened)
{
    // folder + "\" + name of 119 characters fits the buffers, 120 does not.
    const std::wstring base = Base();
    // Leaves room for the separator. With a base of 40 characters room is 78, and 40 + 1 + 78
    // makes 119. The file name has room - 3 letters plus the 4 of .txt, one more than fits, like
    // the folder tooLong. The base must not exceed 115 characters, or the unsigned subtraction
    // below would wrap.
    const size_t room = 119 - base.size() - 1;
    const std::wstring fits(room, L'f');
    const std::wstring tooLong(room + 1, L'g');
    const std::wstring tooLongFile(room - 3, L'h');
    MakeFolder(fits);
    MakeFolder(tooLong);
    MakeFile(tooLongFile + L".txt");
    ASSERT_TRUE(ShowPimWindow(base.c_str()));
    const std::vector<Entry> listed = Entries();

    // A tap on an entry listed whose path would not fit says why.
    struct Case {
        std::wstring name;
        const wchar_t* message;
    } cases[] = {
        {tooLong, L"Can't open this folder.\nIts path is too long."},
        {tooLongFile + L".txt", L"Can't open this file.\nIts path is too long."},
    };
    for (const Case& c : cases) {
        const int index = IndexOfEntry(c.name);
        ASSERT_GE(index, 1) << "a long name is listed";
        std::wstring caption, text;
        // OpenEntry does not return while the message box is open. The second function therefore
        // runs against the open box, copies its texts and then ends it with OK; the texts would be
        // gone afterwards.
        const bool told = WithDialog([&] { OpenEntry(index); },
                                     [&](HWND box) {
                                         caption = WindowText(box);
                                         text = StaticText(box);
                                         PostMessageW(box, WM_COMMAND, IDOK, 0);
                                     });
        EXPECT_TRUE(told) << "a message box tells why";
        EXPECT_EQ(caption, L"Velk Menu II");
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(Entries(), listed) << "a path that does not fit is not opened";
    }
    const std::wstring title = pimTitle;

    OpenEntry(IndexOfEntry(fits));
    wchar_t shown[kTargetChars];
    ASSERT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_EQ(std::wstring(shown), base + L"\\" + fits);

    // Here the path comes from the caller instead of a tap, and the refusal is the return value.
    // The view keeps the folder shown before, which is empty and so lists the parent entry alone.
    EXPECT_FALSE(ShowPimWindow((base + L"\\" + tooLong).c_str()));
    EXPECT_EQ(std::wstring(shown), base + L"\\" + fits) << "the view stays as it was";
    ASSERT_TRUE(FolderPathUpTo(kPathShownFolder, shown));
    EXPECT_EQ(std::wstring(shown), base + L"\\" + fits);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}}));

    wchar_t joined[kTargetChars];
    EXPECT_TRUE(JoinDevicePath(joined, base.c_str(), fits.c_str()));
    EXPECT_EQ(std::wstring(joined), base + L"\\" + fits);
    // The buffer still holds the path of the join before. A join that does not fit must clear it,
    // so that no caller goes on with an old or a cut path.
    EXPECT_FALSE(JoinDevicePath(joined, base.c_str(), tooLong.c_str()));
    EXPECT_STREQ(joined, L"");
}

// Sends the two options commands to the main window and follows the start menu mark: the autostart
// folder leaves it unset, the start menu folder sets it, and closing the window clears it.
TEST_F(FolderViewTest, OptionsCommandsShowTheStartMenuAndAutostartFolders)
{
    MakeFolder(L"startmenu");
    MakeFolder(L"autostart");
    MakeFile(L"startmenu\\Notes.lnk");
    MakeFile(L"autostart\\boot.lnk");

    SendMessageW(mainWindow, WM_COMMAND, ID_SHOW_AUTOSTART_FILES, 0);
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    EXPECT_EQ(std::wstring(pimTitle), L"autostart (*.*)");
    EXPECT_EQ(IndexOfEntry(L"boot.lnk"), 1);
    EXPECT_FALSE(StartMenuMarkSet());

    SendMessageW(mainWindow, WM_COMMAND, ID_SHOW_START_MENU_FILES, 0);
    EXPECT_EQ(std::wstring(pimTitle), L"startmenu (*.*)");
    EXPECT_EQ(IndexOfEntry(L"Notes.lnk"), 1);
    EXPECT_TRUE(StartMenuMarkSet());
    // Another folder keeps the mark until the window is closed.
    OpenEntry(0);
    EXPECT_TRUE(StartMenuMarkSet());
    // This is the message a click on the close button sends to its parent. SendMessageW returns
    // after the handler is done, so the checks below need no waiting.
    SendMessageW(pimWindow, WM_COMMAND, MAKEWPARAM(kPimCloseId, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(pimWindow));
    EXPECT_FALSE(StartMenuMarkSet());
    EXPECT_EQ(GetFocus(), mainWindow);
    // The start menu was built again and lists the folder's shortcut.
    ASSERT_NE(startMenu, nullptr);
    wchar_t text[40] = {};
    // The call returns the text's length, and 0 if no item has the command 1. The label is the
    // shortcut's file name without .lnk.
    EXPECT_GT(GetMenuStringW(startMenu, 1, text, 40, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, L"Notes");
}

TEST_F(FolderViewTest, AFolderLinkOpensItsFolder)
{
    const std::wstring folder = MakeFolder(L"linked");
    MakeFile(L"linked\\inside.txt");
    // Turns the first item into a folder link by writing to the table directly. Its rectangle is
    // left alone, so the item stays where it was and can be tapped at its centre.
    itemTable[0].kind = KindFolder;
    CopyText(itemTable[0].target, kTargetChars, folder.c_str());
    CopyText(itemTable[0].label, kLabelChars, L"Linked");
    const RECT r = itemTable[0].rect;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A press and a release at the same point make a tap.
    SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(mainWindow, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    EXPECT_FALSE(pimMode);
    EXPECT_EQ(std::wstring(pimTitle), L"linked (*.*)");
    EXPECT_EQ(IndexOfEntry(L"inside.txt"), 1);
}

TEST_F(FolderViewTest, TappingTheTitleStripOpensThePathMenu)
{
    const std::wstring docs = MakeFolder(L"Card\\Docs");
    MakeFile(L"Card\\Docs\\a.txt");
    MakeFile(L"Card\\Docs\\b.exe");
    ASSERT_TRUE(ShowPimWindow(docs.c_str()));
    // The point 40, 10 lies on the title strip. While the tap's popup is open, WithPopup picks
    // command 2001 from it, the filter for programs, so that a.txt must vanish from the list.
    const bool shown = WithPopup(pathMenu, 2001, [&] {
        SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
        SendMessageW(pimWindow, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(std::wstring(pimTitle), L"Docs (*.exe)");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"b.exe", kImageBlank}}));
    EXPECT_EQ(pimHoldTimer, 0u);

    // Cancelled, the menu changes nothing.
    const HMENU before = pathMenu;
    // The command 0 stands for closing the popup without a choice. The title must keep the filter
    // chosen before, and the menu handle must be the same one.
    EXPECT_TRUE(WithPopup(pathMenu, 0, [&] {
        SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
        SendMessageW(pimWindow, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    }));
    EXPECT_EQ(pathMenu, before);
    EXPECT_EQ(std::wstring(pimTitle), L"Docs (*.exe)");
}

}  // namespace
