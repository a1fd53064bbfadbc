/*
 * Builds a real main window with the folder view in it, gives tests folders and files to show
 * there, and works the view through window messages. Popups and dialogs run modal loops that hold
 * the test's thread, so WithPopup starts a second thread that finds them through thread_ and posts
 * keys to them while the action runs. Snapshots taken before and after an action are compared to
 * find what it changed on disk. The window handles and timers are globals of the shell, so SetUp
 * and TearDown have to fill and clear them around each test.
 */
#include "folder_fixture.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "device.h"
#include "folder_view.h"
#include "message_box_check.h"
#include "pages.h"
#include "picker_driver.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_window.h"
#include "pimstore.h"
#include "resource.h"
#include "startup.h"
#include "state.h"

using modal::WaitFor;
using pickertest::HighlightedPosition;
using pickertest::PopupShowing;

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to its source file.
const std::wstring kParentText = L".." + std::wstring(19, L' ');

std::string Content(const std::wstring& path)
{
    const std::vector<char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::wstring> Listing(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be searched gives the same empty list as an empty one, so a test that
    // expects no names should know that the folder exists.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted by character value, so capitals come before small letters and the result does not
    // depend on the order of the file system.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Characters from 128 up become '?', so two names that differ only in such letters look alike in a
// message. Comparisons are made on the wide text instead.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Moves the popup's highlight down to command and chooses it.
bool ChooseInPopup(HWND popup, HMENU menu, UINT command)
{
    // The highlight is tested before a key is sent, so a command that is already highlighted is
    // chosen without moving. The limit of 40 steps ends the search when the highlight only goes
    // round.
    for (int step = 0; step < 40; ++step) {
        if (GetMenuState(menu, command, MF_BYCOMMAND) & MF_HILITE) {
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        }
        // The position is read before the key is posted and the loop waits for it to change;
        // otherwise several keys could queue up and carry the highlight past the command.
        const int before = HighlightedPosition(menu);
        PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
        if (!WaitFor([&] { return HighlightedPosition(menu) != before || !IsWindow(popup); }) || !IsWindow(popup))
            return false;
    }
    return false;
}

// Files larger than this (Wine's libraries in \Windows) are told apart by
// size and time of last write alone, which a change of content also changes.
constexpr ULONGLONG kHashedBytes = 1 << 20;

// Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so the order of
// the bytes counts too. A file that cannot be opened gives 0 and is then told apart by size and
// time.
uint64_t HashOf(const std::wstring& path)
{
    uint64_t hash = 1469598103934665603ull;
    // Sharing read, write and delete lets the hash be taken of files that are still open
    // elsewhere, such as the shell's own.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // Static to keep 64 KB off the stack, which means that only one thread at a time may take a
    // snapshot.
    static char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) {
        for (DWORD i = 0; i < got; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    CloseHandle(file);
    return hash;
}

// Every entry under folder (a host path without its closing backslash), keyed
// by key + its path below folder.
void Walk(const std::wstring& folder, const std::wstring& key, Snapshot& out)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // Subfolders are collected and entered after the search is closed, so one search handle is
    // open at a time however deep the tree is.
    std::vector<std::wstring> folders;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        const std::wstring entry = key + L"\\" + name;
        // Zeroed so that folders and links compare by kind alone. A new file in a folder is
        // therefore reported as itself and not also as a change of the folder.
        Record record = {};
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link is recorded but not entered, which keeps the walk from leaving the tree or
            // going round in a circle.
            record.kind = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? 'l' : 'd';
            if (record.kind == 'd')
                folders.push_back(name);
        } else {
            record.kind = 'f';
            record.size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            record.written = (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                             found.ftLastWriteTime.dwLowDateTime;
            // A larger file keeps hash 0 in both snapshots, so the comparison rests on its size
            // and time.
            if (record.size <= kHashedBytes)
                record.hash = HashOf(path);
        }
        out[entry] = record;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& name : folders)
        Walk(folder + L"\\" + name, key + L"\\" + name, out);
}

}  // namespace

// The empty starting key makes the paths relative, so b.txt in a is stored as "\a\b.txt" and trees
// from different places can be compared.
Snapshot TakeSnapshot(const std::wstring& folder)
{
    Snapshot snapshot;
    Walk(folder, L"", snapshot);
    return snapshot;
}

// "gone X", "added X" and "changed X" for every entry that differs.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after)
{
    std::vector<std::string> out;
    // This pass finds what went or changed, and the next one what is new. A file replaced by a
    // folder of the same name counts as changed, because the kinds differ.
    for (const auto& [path, record] : before) {
        auto now = after.find(path);
        if (now == after.end())
            out.push_back("gone " + Narrow(path));
        else if (!(now->second == record))
            out.push_back("changed " + Narrow(path));
    }
    for (const auto& [path, record] : after)
        if (!before.count(path))
            out.push_back("added " + Narrow(path));
    std::sort(out.begin(), out.end());
    return out;
}

std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << "{\"" << Narrow(entry.text) << "\", " << entry.icon << "}";
}

std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << "{" << line.command << ", \"" << Narrow(line.text) << "\"}";
}

void FolderViewTest::SetUp()
{
    ShellTest::SetUp();
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // The store is pointed into the test's folder before the main window is created, so nothing
    // started from there works on another store.
    ASSERT_TRUE(pimstore_SetPath(Path(L"pimstore.dat").c_str()));
    // A link (item 0) to give a folder to.
    InstallDefaultSkin({"00,1,4,010,010,050,040,300,040*"});
    ASSERT_NE(CreateMainWindow(), nullptr) << "error " << GetLastError();
    LoadSharedItems();
    LoadPage();
    ASSERT_EQ(itemCount, 1);
    // pimList is not assigned here: the assertions below hold the test back unless it has been
    // filled by the time the window exists.
    pimWindow = CreateWindowExW(WS_EX_CLIENTEDGE, kPimWindowClass, L"", WS_CHILD | WS_BORDER, 10, 50, 150, 200,
                                mainWindow, nullptr, shellInstance, nullptr);
    ASSERT_NE(pimWindow, nullptr);
    ASSERT_NE(pimList, nullptr);
    LayoutPimWindow();
    // WithPopup and Pick look for popups and dialogs among this thread's windows, so SetUp has to
    // run on the thread that later runs the action.
    thread_ = GetCurrentThreadId();
}

void FolderViewTest::TearDown()
{
    if (StartMenuMarkSet())
        StartMenuFolderClosed();
    // The PIM window is a child of the main window and goes with it, so the handles are cleared
    // only afterwards. A pimHoldTimer left over would look to HoldList like a hold that has begun.
    DestroyMainWindow();
    pimWindow = nullptr;
    pimList = nullptr;
    pimMode = false;
    holdTimer = 0;
    pimHoldTimer = 0;
    pimstore_SetPath(nullptr);
    // Files made read-only by a test are removed with the rest.
    ShellTest::TearDown();
}

std::wstring FolderViewTest::MakeFolder(const std::wstring& relative)
{
    std::wstring path = Base();
    size_t at = 0;
    // For "tree\sub" the first round makes Base()\tree and sets at to 5; the second finds no
    // backslash, takes end as 8, makes Base()\tree\sub and ends the loop with at = 9.
    while (at <= relative.size()) {
        size_t end = relative.find(L'\\', at);
        if (end == std::wstring::npos)
            end = relative.size();
        path += L"\\" + relative.substr(at, end - at);
        // The result is ignored because a folder on the way may already be there from an earlier
        // call.
        CreateDirectoryW(path.c_str(), nullptr);
        at = end + 1;
    }
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << Narrow(path);
    return path;
}

std::wstring FolderViewTest::MakeFile(const std::wstring& relative, const std::string& text)
{
    const size_t last = relative.find_last_of(L'\\');
    if (last != std::wstring::npos)
        MakeFolder(relative.substr(0, last));
    const std::wstring path = Base() + L"\\" + relative;
    WriteText(path, text);
    return path;
}

std::vector<Entry> FolderViewTest::Entries()
{
    std::vector<Entry> entries;
    for (const pickertest::ListEntry& entry : pickertest::ListViewEntries(pimList))
        entries.push_back({entry.name, entry.image});
    return entries;
}

// Returns the lParam of each row in list order, so index i here is the same row as index i of
// Entries().
std::vector<LPARAM> FolderViewTest::Keys()
{
    std::vector<LPARAM> keys;
    const int count = static_cast<int>(SendMessageW(pimList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessageW(pimList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        keys.push_back(item.lParam);
    }
    return keys;
}

int FolderViewTest::IndexOfEntry(const std::wstring& text)
{
    const std::vector<Entry> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == text)
            return static_cast<int>(i);
    return -1;
}

std::vector<MenuLine> FolderViewTest::PathMenuLines()
{
    std::vector<MenuLine> lines;
    const int count = GetMenuItemCount(pathMenu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        // The call overwrites cch with the length of the text, so the structure is set up afresh
        // for each line.
        item.cch = ARRAYSIZE(text);
        GetMenuItemInfoW(pathMenu, static_cast<UINT>(i), TRUE, &item);
        lines.push_back({item.wID, (item.fType & MFT_SEPARATOR) ? L"" : text});
    }
    return lines;
}

std::vector<MenuLine> FolderViewTest::ExpectedPathMenu(const std::vector<std::wstring>& components)
{
    std::vector<MenuLine> lines = {{1, L"My Device"}};
    // Command 1 is the device, so components count from 2: "a" and "b" get 2 and 3. The filters
    // and separators keep fixed numbers.
    UINT command = 2;
    for (const std::wstring& c : components)
        lines.push_back({command++, c});
    const std::vector<MenuLine> tail = {{1998, L""},     {2000, L"*.*"}, {2001, L"*.exe"}, {2002, L"*.txt"},
                                        {2003, L"*.ht*"}, {1999, L""},    {2100, L"Cancel"}};
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

std::vector<std::wstring> FolderViewTest::BaseComponents() const
{
    std::vector<std::wstring> components;
    const std::wstring base = Base();
    // Starts at 1 to step over the leading backslash: "\a\b" gives "a" from position 1, then "b"
    // from position 3.
    size_t at = 1;
    while (at < base.size()) {
        size_t end = base.find(L'\\', at);
        if (end == std::wstring::npos)
            end = base.size();
        components.push_back(base.substr(at, end - at));
        at = end + 1;
    }
    return components;
}

bool FolderViewTest::WithPopup(HMENU menu, UINT command, const std::function<void()>& action,
                               const std::function<void(HWND, int)>& dialogDrive, int* dialogs)
{
    // Both threads use these, so they are atomic. They are locals captured by reference, and the
    // driver must be joined before the function returns.
    std::atomic<bool> done{false};
    std::atomic<bool> shown{false};
    std::atomic<int> dialogCount{0};
    std::thread driver([&] {
        HWND popup = nullptr;
        // The wait also ends on done, so an action that opens no popup does not keep join waiting.
        WaitFor([&] { return done || (popup = PopupShowing(thread_, menu)) != nullptr; });
        if (!popup)
            return;
        shown = true;
        // A command that cannot be reached is answered with Escape, like command 0, to end the
        // popup's loop and let action return. The result is still true, since it only says that
        // the popup showed.
        if (!command || !ChooseInPopup(popup, menu, command)) {
            PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
        while (!done) {
            HWND dialog = modal::FindDialog(thread_, L"");
            if (!dialog) {
                Sleep(10);
                continue;
            }
            const int number = dialogCount++;
            if (boxcheck::IsMessageBox(dialog)) {
                EXPECT_TRUE(boxcheck::FitsTheScreen(dialog)) << "message box " << number;
            }
            if (dialogDrive)
                dialogDrive(dialog, number);
            // With a dialogDrive the dialog gets time to close after being driven; without one the
            // wait is 0 and it is cancelled at once.
            if (!WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, dialogDrive ? modal::kWaitMs : 0))
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            // Waits until the dialog has gone, so that the next round does not find it again and
            // give it a second number.
            WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
        }
    });
    action();
    done = true;
    driver.join();
    if (dialogs)
        *dialogs = dialogCount;
    return shown;
}

void FolderViewTest::Pick(HWND linkDialog, const std::wstring& file)
{
    // Posted, because the button opens a modal picker and a sent message would not return until
    // the picker had closed.
    PostMessageW(linkDialog, WM_COMMAND, IDC_LINK_BROWSE, 0);
    HWND picker = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (picker = modal::FindDialog(thread_, L"Choose file")) != nullptr; }));
    pickertest::SetName(picker, file);
    pickertest::ClickButton(picker, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(picker); }));
}

LPARAM FolderViewTest::EntryPoint(int index)
{
    RECT r = {};
    // LVM_GETITEMRECT reads from left which part of the entry is wanted before it fills the
    // rectangle. A label from 20 to 60 across and 34 to 50 down gives the point (40, 42).
    r.left = LVIR_LABEL;
    SendMessageW(pimList, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void FolderViewTest::TapList(LPARAM point)
{
    SendMessageW(pimList, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(pimList, WM_LBUTTONUP, 0, point);
}

bool FolderViewTest::HoldList(LPARAM point)
{
    SendMessageW(pimList, WM_LBUTTONDOWN, MK_LBUTTON, point);
    // The timer's handler clears pimHoldTimer and then runs the popup's modal
    // loop; the pump returns once that loop has ended.
    const bool fired = pimHoldTimer != 0 && PumpUntil([] { return pimHoldTimer == 0; });
    // Sent even when the timer never fired, so that the list is not left with the button down.
    SendMessageW(pimList, WM_LBUTTONUP, 0, point);
    return fired;
}

std::wstring FolderViewTest::InstallProbe()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, ARRAYSIZE(self));
    std::wstring from(self, length);
    // Keeps the test program's folder with its backslash: "C:\t\run.exe" gives
    // "C:\t\coshprobe.exe". The probe has to lie beside the test program.
    from = from.substr(0, from.find_last_of(L'\\') + 1) + L"coshprobe.exe";
    const std::wstring probe = Path(L"coshprobe.exe");
    EXPECT_TRUE(CopyFileW(from.c_str(), probe.c_str(), FALSE)) << Narrow(from);
    return probe;
}

void FolderViewTest::WriteProbeShortcut(const std::wstring& shortcut, const std::wstring& probe,
                                        const std::wstring& output)
{
    // Program and argument are quoted separately, so a space in either does not split it:
    // 29#"\t\p.exe" "\t\o.txt". Both paths must be plain ASCII, as Narrow turns other characters
    // into '?'.
    WriteText(shortcut, "29#\"" + Narrow(probe) + "\" \"" + Narrow(output) + "\"");
}
