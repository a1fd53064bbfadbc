// The status viewer: its figures and names on their own, and its dialog run
// in-process with its real template against the test device's own memory,
// storage and processes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "resource.h"
#include "status_dialog.h"
#include "status_figures.h"

using modal::ItemText;
using modal::WaitFor;

namespace {

// Figures

struct MemoryCase {
    // Bytes for total and available, percent for load. text is the whole expected label: one line
    // per figure, with no newline at the end.
    DWORD total, available, load;
    const wchar_t* text;
};

TEST(StatusFigures, MemoryInKilobytesTruncatedWithLoadInPercent)
{
    // The byte counts sit on both sides of a kilobyte boundary, so rounding up or to nearest would
    // fail: 2047 gives 1 and 1023 gives 0. In the last row 12345678 / 1024 is 12056.3, shown as
    // 12056.
    const MemoryCase cases[] = {
        {2047, 1024, 61, L"1 KB\n1 KB\n61%"},
        {2048, 1023, 0, L"2 KB\n0 KB\n0%"},
        {64u << 20, 12345678, 100, L"65536 KB\n12056 KB\n100%"},
    };
    for (const MemoryCase& c : cases)
        EXPECT_EQ(status::MemoryFigures(c.total, c.available, c.load), c.text) << c.total;
}

TEST(StatusFigures, StorageFromSixtyFourBitCountsKeepsTheLowThirtyTwoBitsOfKilobytes)
{
    // The free-space figure is truncated in the same way: 3 * 1024 + 1023 is 4095 bytes and must
    // read 3 KB in the last case.
    EXPECT_EQ(status::StorageFigures(2047, 1024), L"1 KB\n1 KB");
    EXPECT_EQ(status::StorageFigures(1ULL << 30, 0), L"1048576 KB\n0 KB");
    // 2^42 + 5 KB: the kilobyte count's low 32 bits are 5.
    EXPECT_EQ(status::StorageFigures((1ULL << 42) + 5 * 1024, 3 * 1024 + 1023), L"5 KB\n3 KB");
}

TEST(StatusFigures, AFolderThatCannotBeQueriedReadsNotAvailable)
{
    EXPECT_EQ(status::FolderFigures(L"\\No Such Storage Card"), L"NA\nNA");
}

TEST(StatusFigures, AnExistingFolderShowsItsStorageTotal)
{
    // Only the total is compared with the system's own answer. Free space can change between this
    // query and the one made by FolderFigures, so comparing that line could fail at random.
    ULARGE_INTEGER freeToCaller = {}, total = {}, totalFree = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"\\windows", &freeToCaller, &total, &totalFree));
    const std::wstring figures = status::FolderFigures(L"\\windows");
    const std::wstring firstLine = figures.substr(0, figures.find(L'\n'));
    // The shift comes before the cast, so the expected value is the low 32 bits of the kilobyte
    // count, the same rule as in the StorageFigures test.
    EXPECT_EQ(firstLine, std::to_wstring(static_cast<DWORD>(total.QuadPart >> 10)) + L" KB");
}

TEST(StatusFigures, ProcessesAreListedByTheirFileName)
{
    // The name is whatever follows the last backslash: the whole text when there is none, and an
    // empty name when the path ends in one.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\Windows\\shell32.exe", L"shell32.exe"},
        {L"C:\\Program Files\\x\\velk.exe", L"velk.exe"},
        {L"notes.exe", L"notes.exe"},
        {L"trailing\\", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status::ProcessDisplayName(c.first), c.second) << c.first;
}

TEST(StatusFigures, TheProcessSnapshotHoldsThisProcessWithItsThreads)
{
    std::vector<status::ProcessRow> rows;
    ASSERT_TRUE(status::TakeProcessSnapshot(&rows));
    // The checks inside the loop run only for a matching row, so without this flag a snapshot that
    // lacks this process would pass unnoticed.
    bool found = false;
    for (const status::ProcessRow& row : rows)
        if (row.id == GetCurrentProcessId()) {
            found = true;
            // Ties the test to its own file name: a renamed test program fails here.
            EXPECT_EQ(row.name, L"status_test.exe");
            EXPECT_GE(row.threads, 1u);
        }
    EXPECT_TRUE(found);
}

// The dialog

// A helper process of the test's own, ended when the test is done.
class Helper {
public:
    Helper()
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
        std::wstring program = path;
        // The helper is expected beside the test program: C:\t\status_test.exe leads to
        // C:\t\status_helper.exe. Without a backslash rfind gives npos, npos + 1 wraps to 0, and
        // the bare file name remains.
        program = program.substr(0, program.rfind(L'\\') + 1) + L"status_helper.exe";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        // Quoted so that a folder name with spaces stays part of the first argument. The string
        // must be a writable one of our own, because CreateProcessW may modify the command line
        // buffer.
        std::wstring commandLine = L"\"" + program + L"\"";
        if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process_)) {
            // The thread handle is not needed. The process handle is kept, which also stops the
            // system from giving the id to another process while this object lives, so looking up
            // a row by id() stays unambiguous.
            CloseHandle(process_.hThread);
            // Listed only once the system has it running.
            WaitForInputIdle(process_.hProcess, modal::kWaitMs);
        }
    }
    ~Helper()
    {
        // Null when the process could not be started; there is then nothing to end or close.
        if (!process_.hProcess)
            return;
        // For a helper that the dialog has already stopped this call merely fails, and the wait
        // below returns at once.
        TerminateProcess(process_.hProcess, 1);
        // TerminateProcess only starts the ending. Waiting for it keeps this helper from still
        // running while a later test takes its snapshot.
        WaitForSingleObject(process_.hProcess, modal::kWaitMs);
        CloseHandle(process_.hProcess);
    }
    // A copy would terminate the process and close the same handle a second time.
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD id() const { return process_.dwProcessId; }
    // A zero timeout makes this a poll: WAIT_TIMEOUT means that the process handle is not
    // signalled yet, so the process is still alive.
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    bool WaitEnded() const { return WaitForSingleObject(process_.hProcess, modal::kWaitMs) == WAIT_OBJECT_0; }
    // Call it after WaitEnded: for a process that is still running the system reports STILL_ACTIVE
    // (259) instead of a real exit code.
    DWORD ExitCode() const
    {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_ = {};
};

// One list row as read back from the control: the texts of columns 0 and 1 and the item's own
// data. On the process page that data is the process id, which RowOf searches for.
struct Row {
    std::wstring name, second;
    LPARAM data;
};

std::vector<Row> ListRows(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_STATUS_LIST);
    std::vector<Row> rows;
    // Reads the control itself rather than the dialog's members, so the tests see what a user
    // would. The messages carry plain pointers to local buffers, which works because the dialog
    // runs in this process.
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t name[MAX_PATH] = {}, second[64] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = name;
        item.cchTextMax = ARRAYSIZE(name);
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The second column needs its own request: LVM_GETITEMTEXTW takes the row as wParam and
        // the column from iSubItem.
        LVITEMW sub = {};
        sub.iSubItem = 1;
        sub.pszText = second;
        sub.cchTextMax = ARRAYSIZE(second);
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
        rows.push_back({name, second, item.lParam});
    }
    return rows;
}

std::vector<std::wstring> ComboItems(HWND dialog)
{
    return modal::ComboTexts(GetDlgItem(dialog, IDC_STATUS_PROCESSES));
}

bool Visible(HWND dialog, int id)
{
    // IsWindowVisible also looks at the parent windows, so the answers mean something only while
    // the dialog itself is shown.
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// The page's visible controls, in the order caption label, value label, list,
// Stop button, process choice.
std::vector<bool> VisibleControls(HWND dialog)
{
    return {Visible(dialog, IDC_STATUS_CAPTIONS), Visible(dialog, IDC_STATUS_VALUES), Visible(dialog, IDC_STATUS_LIST),
            Visible(dialog, IDC_STATUS_STOP), Visible(dialog, IDC_STATUS_PROCESSES)};
}

// The three layouts to compare with VisibleControls: the figure tabs show the two labels, the
// process tab the list with the Stop button, and the module tab the list with the process choice
// instead of the button.
const std::vector<bool> kFigurePage = {true, true, false, false, false};
const std::vector<bool> kProcessPage = {false, false, true, true, false};
const std::vector<bool> kModulePage = {false, false, true, false, true};

// The tab notification as the tab control sends it when the user taps a tab.
// Kept alive for posted notifications.
NMHDR tabNotice;

void SelectTab(HWND dialog, int tab)
{
    HWND tabs = GetDlgItem(dialog, IDC_STATUS_TABS);
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the dialog would not
    // change its page. The notification is therefore built and delivered by hand.
    SendMessageW(tabs, TCM_SETCURSEL, tab, 0);
    tabNotice = {tabs, IDC_STATUS_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    // Sent, not posted: the dialog's handler has run by the time this returns, and callers can
    // read the new page straight away.
    SendMessageW(dialog, WM_NOTIFY, IDC_STATUS_TABS, reinterpret_cast<LPARAM>(&tabNotice));
}

// The same, posted: for tabs whose page opens a message box.
void PostSelectTab(HWND dialog, int tab)
{
    HWND tabs = GetDlgItem(dialog, IDC_STATUS_TABS);
    SendMessageW(tabs, TCM_SETCURSEL, tab, 0);
    tabNotice = {tabs, IDC_STATUS_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    // A sent notification would not return while the message box is open, so the caller could not
    // go on to answer it. After this call the page may not have changed yet, and the caller has to
    // wait for the box.
    PostMessageW(dialog, WM_NOTIFY, IDC_STATUS_TABS, reinterpret_cast<LPARAM>(&tabNotice));
}

void ChooseProcess(HWND dialog, int index)
{
    HWND combo = GetDlgItem(dialog, IDC_STATUS_PROCESSES);
    // As with the tabs, CB_SETCURSEL raises no CBN_SELCHANGE; the command below stands in for the
    // user's choice.
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATUS_PROCESSES, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int RowOf(const std::vector<Row>& rows, DWORD processId)
{
    // Returns a zero-based row, or -1 when the id is not listed. Callers must rule out -1 before
    // using it as an index.
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<DWORD>(rows[i].data) == processId)
            return static_cast<int>(i);
    return -1;
}

// Taps a row of the list, as the user selects a process.
void TapRow(HWND dialog, int row)
{
    HWND list = GetDlgItem(dialog, IDC_STATUS_LIST);
    // A row scrolled out of view has a rectangle outside the visible list area, so it is brought
    // into view before its position is asked for.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RECT r = {};
    // LVM_GETITEMRECT reads the wanted part of the item from left on the way in and overwrites it
    // with the rectangle.
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    // The middle of the label, in the list's client coordinates, as the mouse messages expect. A
    // label from 0 to 120 across and 20 to 36 down is tapped at (60, 28).
    const LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list, WM_LBUTTONUP, 0, point);
}

int SelectionMark(HWND dialog)
{
    // The mark is a row index, or -1 while no row has been selected.
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_STATUS_LIST), LVM_GETSELECTIONMARK, 0, 0));
}

RECT ClientRectOf(HWND dialog, int id)
{
    RECT r = {};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &r);
    // Maps two points, the upper left and lower right corners, from the screen to the dialog's
    // client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Stands in for the dialog's takeProcessSnapshot to imitate a system that refuses a snapshot.
bool failingSnapshot(std::vector<status::ProcessRow>* rows)
{
    rows->clear();
    return false;
}

class StatusDialogTest : public ::testing::Test {
protected:
    // Runs the dialog; drive works it, then the dialog is cancelled.
    void Run(const std::function<void(HWND)>& drive)
    {
        modal::RunDialog(dialog, [&](HWND window) {
            // A failed ASSERT inside drive returns from drive alone, so the cancel below is still
            // posted and the dialog does not stay open.
            drive(window);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
    }

    // Tests set its folders before Run. Each test gets a fresh fixture, so such changes do not
    // reach the next one.
    StatusDialog dialog;
};

TEST_F(StatusDialogTest, OpensOnTheMemoryTabWithTheControlsInTheirPlaces)
{
    Run([](HWND window) {
        EXPECT_EQ(modal::TextOf(window), L"Статус системы");
        HWND tabs = GetDlgItem(window, IDC_STATUS_TABS);
        ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
        const wchar_t* names[] = {L"Memory", L"NAND", L"CF", L"Process", L"Module"};
        for (int tab = 0; tab < 5; ++tab) {
            wchar_t text[32] = {};
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = ARRAYSIZE(text);
            SendMessageW(tabs, TCM_GETITEMW, tab, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(std::wstring(text), names[tab]);
        }
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);

        struct Place {
            int id, x, y, width, height;
        };
        // In pixels of the dialog's client area. The two labels and the list share the same area
        // below the tabs, which is why only one set of them may be visible at a time.
        const Place places[] = {
            {IDC_STATUS_TABS, 1, 2, 238, 266},      {IDC_STATUS_CAPTIONS, 15, 50, 120, 200},
            {IDC_STATUS_VALUES, 150, 50, 80, 200}, {IDC_STATUS_LIST, 15, 50, 210, 180},
            {IDC_STATUS_STOP, 95, 240, 130, 20},
        };
        for (const Place& p : places) {
            const RECT r = ClientRectOf(window, p.id);
            EXPECT_EQ(r.left, p.x) << p.id;
            EXPECT_EQ(r.top, p.y) << p.id;
            EXPECT_EQ(r.right - r.left, p.width) << p.id;
            EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
        }
        // The combo box's window is its closed height; its place is the Stop
        // button's.
        const RECT combo = ClientRectOf(window, IDC_STATUS_PROCESSES);
        // The height is left unchecked here, as it depends on the closed combo box and not on the
        // place given to it.
        EXPECT_EQ(combo.left, 95);
        EXPECT_EQ(combo.top, 240);
        EXPECT_EQ(combo.right - combo.left, 130);

        HWND list = GetDlgItem(window, IDC_STATUS_LIST);
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 120);
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 60);

        EXPECT_EQ(VisibleControls(window), kFigurePage);
        EXPECT_EQ(ItemText(window, IDC_STATUS_CAPTIONS), L"Total Memory:\nAvailable Memory:\nUsage:");
        MEMORYSTATUS memory = {};
        memory.dwLength = sizeof(memory);
        GlobalMemoryStatus(&memory);
        const std::wstring values = ItemText(window, IDC_STATUS_VALUES);
        // Available memory and load may change between the two readings, so only the total is
        // compared, and the load just by its percent sign. The cast precedes the shift here: the
        // kilobytes come from the low 32 bits of the byte count.
        EXPECT_EQ(values.substr(0, values.find(L'\n')),
                  std::to_wstring(static_cast<int>(static_cast<DWORD>(memory.dwTotalPhys) >> 10)) + L" KB");
        EXPECT_EQ(values.back(), L'%');
    });
}

// All five tabs side by side inside the tab control: none needs the scroll
// arrows to be reached.
TEST_F(StatusDialogTest, AllFiveTabsAreVisibleAtOnce)
{
    Run([](HWND window) {
        HWND tabs = GetDlgItem(window, IDC_STATUS_TABS);
        RECT inside = {};
        GetClientRect(tabs, &inside);
        ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
        for (int tab = 0; tab < 5; ++tab) {
            RECT r = {};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r))) << tab;
            EXPECT_GE(r.left, inside.left) << tab;
            EXPECT_LE(r.right, inside.right) << tab;
            EXPECT_GT(r.right, r.left) << tab;
        }
        // A tab control has an up-down child for scrolling when its tabs do not fit. No such
        // child, or a hidden one, both mean that nothing has to be scrolled.
        HWND arrows = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
        EXPECT_TRUE(arrows == nullptr || !IsWindowVisible(arrows)) << "no scroll arrows";
    });
}

TEST_F(StatusDialogTest, AMissingCardReadsNotAvailableWhicheverTabWasShownBefore)
{
    dialog.cardFolder = L"\\No Such Storage Card";
    Run([](HWND window) {
        // Comes to the card tab from a figure page and from both list pages, so text or controls
        // left over from any of these would show up.
        for (int before : {StatusDialog::MemoryTab, StatusDialog::NandTab, StatusDialog::ProcessTab,
                           StatusDialog::ModuleTab}) {
            SelectTab(window, before);
            SelectTab(window, StatusDialog::CardTab);
            EXPECT_EQ(ItemText(window, IDC_STATUS_CAPTIONS), L"Total:\nAvailable:") << before;
            EXPECT_EQ(ItemText(window, IDC_STATUS_VALUES), L"NA\nNA") << before;
            EXPECT_EQ(VisibleControls(window), kFigurePage) << before;
        }
    });
}

TEST_F(StatusDialogTest, TheNandTabShowsTheFiguresOfItsFolder)
{
    dialog.nandFolder = L"\\windows";
    Run([](HWND window) {
        SelectTab(window, StatusDialog::NandTab);
        EXPECT_EQ(ItemText(window, IDC_STATUS_CAPTIONS), L"Total:\nAvailable:");
        const std::wstring values = ItemText(window, IDC_STATUS_VALUES);
        const std::wstring expected = status::FolderFigures(L"\\windows");
        EXPECT_EQ(values.substr(0, values.find(L'\n')), expected.substr(0, expected.find(L'\n')));
        // Needed beside the comparison above: if the folder could not be queried, both sides would
        // read NA and still be equal.
        EXPECT_NE(values, L"NA\nNA");
    });
}

TEST_F(StatusDialogTest, AProcessIsListedByItsFileNameAndStopped)
{
    // Started before the dialog so that it is running when the process page is filled, and
    // declared outside Run so that it outlives the dialog.
    Helper helper;
    ASSERT_TRUE(helper.started());
    Run([&](HWND window) {
        SelectTab(window, StatusDialog::ProcessTab);
        EXPECT_EQ(VisibleControls(window), kProcessPage);
        std::vector<Row> rows = ListRows(window);
        const int row = RowOf(rows, helper.id());
        // Must be an ASSERT, since a row of -1 would index outside the vector below.
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows[row].name, L"status_helper.exe");
        // The thread count is text in the list. _wtoi gives 0 for text that is not a number, so
        // this also rejects an empty or wrong column.
        EXPECT_GE(_wtoi(rows[row].second.c_str()), 1) << rows[row].second;

        // Stop without a selected row does nothing.
        ASSERT_EQ(SelectionMark(window), -1);
        modal::Click(window, IDC_STATUS_STOP);
        EXPECT_TRUE(helper.running());

        // The list is read afresh instead of reusing the earlier row, so the tap goes to where the
        // helper stands now.
        TapRow(window, RowOf(ListRows(window), helper.id()));
        ASSERT_EQ(SelectionMark(window), RowOf(ListRows(window), helper.id()));
        modal::Click(window, IDC_STATUS_STOP);
        EXPECT_TRUE(helper.WaitEnded());
        EXPECT_EQ(helper.ExitCode(), 0u);
        // The list was refilled at once and has no selection.
        EXPECT_EQ(SelectionMark(window), -1);
        EXPECT_EQ(VisibleControls(window), kProcessPage);
    });
}

TEST_F(StatusDialogTest, ProcessesBeyondTheThirtySecondAreListedAndCanBeStopped)
{
    // Enough processes of our own that the last of them is listed after row 31.
    std::vector<std::unique_ptr<Helper>> helpers;
    std::vector<status::ProcessRow> snapshot;
    ASSERT_TRUE(status::TakeProcessSnapshot(&snapshot));
    // A few to spare: other programs of the device may end meanwhile.
    const size_t wanted = snapshot.size() < 34 ? 38 - snapshot.size() : 4;
    for (size_t i = 0; i < wanted; ++i) {
        // Held by pointer because a Helper can be neither copied nor moved, which a growing vector
        // would require.
        helpers.push_back(std::make_unique<Helper>());
        ASSERT_TRUE(helpers.back()->started());
    }
    Run([&](HWND window) {
        SelectTab(window, StatusDialog::ProcessTab);
        const std::vector<Row> rows = ListRows(window);
        ASSERT_GE(rows.size(), 34u);
        // The latest of ours listed at row 32 or after.
        const Helper* target = nullptr;
        int row = -1;
        for (const auto& helper : helpers) {
            const int at = RowOf(rows, helper->id());
            EXPECT_GE(at, 0) << helper->id();
            // Rows count from zero, so row 32 is the thirty-third entry. Keeping the highest match
            // takes the helper furthest down the list.
            if (at >= 32 && at > row) {
                row = at;
                target = helper.get();
            }
        }
        ASSERT_NE(target, nullptr) << "no helper listed after row 31";
        EXPECT_EQ(rows[row].name, L"status_helper.exe");
        TapRow(window, row);
        // An ASSERT, because clicking Stop with another row selected would end some other process
        // of the device.
        ASSERT_EQ(SelectionMark(window), row);
        modal::Click(window, IDC_STATUS_STOP);
        EXPECT_TRUE(target->WaitEnded());
        // The remaining helpers share the target's name, so this shows that the process was picked
        // by its row and not by its name.
        for (const auto& helper : helpers) {
            if (helper.get() != target) {
                EXPECT_TRUE(helper->running());
            }
        }
    });
}

TEST_F(StatusDialogTest, TheModuleTabListsTheModulesOfTheChosenProcess)
{
    Helper helper;
    ASSERT_TRUE(helper.started());
    Run([&](HWND window) {
        SelectTab(window, StatusDialog::ModuleTab);
        EXPECT_EQ(VisibleControls(window), kModulePage);
        HWND combo = GetDlgItem(window, IDC_STATUS_PROCESSES);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
        const std::vector<std::wstring> items = ComboItems(window);
        ASSERT_FALSE(items.empty());
        // The first process's modules are listed, each with "-" for threads.
        for (const Row& row : ListRows(window))
            EXPECT_EQ(row.second, L"-") << row.name;

        int index = -1;
        // Searched by the id stored with the item, since several processes may have the same file
        // name.
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == helper.id())
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        EXPECT_EQ(items[index], L"status_helper.exe");

        // Dropped down, the choice shows several processes at once.
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info = {};
        info.cbSize = sizeof(info);
        // hwndList is the separate window of the drop-down list; the combo box's own rectangle
        // covers only the closed control.
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        RECT dropped = {};
        GetWindowRect(info.hwndList, &dropped);
        const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
        EXPECT_GE(dropped.bottom - dropped.top, 4 * itemHeight);
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        ChooseProcess(window, index);
        std::vector<std::wstring> modules;
        for (const Row& row : ListRows(window)) {
            EXPECT_EQ(row.second, L"-") << row.name;
            modules.push_back(row.name);
        }
        auto has = [&](const wchar_t* name) {
            for (const std::wstring& module : modules)
                if (_wcsicmp(module.c_str(), name) == 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(has(L"status_helper.exe"));
        // Loaded into every ordinary Win32 process, so it shows that libraries are listed beside
        // the program itself.
        EXPECT_TRUE(has(L"kernel32.dll"));
    });
}

TEST_F(StatusDialogTest, AFailedSnapshotSaysErrorAndLeavesTheModuleTabEmpty)
{
    Run([&](HWND window) {
        // A first fill that a stale process id could show again.
        SelectTab(window, StatusDialog::ModuleTab);
        ASSERT_FALSE(ListRows(window).empty());
        SelectTab(window, StatusDialog::MemoryTab);

        // Replaced while the dialog is open, after one successful fill, so that there is old
        // content which the failure has to clear.
        dialog.takeProcessSnapshot = failingSnapshot;
        for (int tab : {StatusDialog::ModuleTab, StatusDialog::ProcessTab}) {
            PostSelectTab(window, tab);
            HWND box = modal::WaitForOwned(window);
            // Without a box there is nothing to read or answer, so the test cannot go on.
            ASSERT_NE(box, nullptr) << tab;
            EXPECT_EQ(modal::MessageText(box), L"Error!");
            EXPECT_EQ(modal::TextOf(box), L"status_test");
            modal::Answer(box, IDOK);
            ASSERT_TRUE(modal::WaitClosed(box));
            // The page's handler has finished once the dialog answers again.
            SendMessageW(window, WM_NULL, 0, 0);
            EXPECT_TRUE(ListRows(window).empty()) << tab;
            EXPECT_TRUE(ComboItems(window).empty()) << tab;
            // No further message: the module list was not filled for an old id.
            EXPECT_EQ(modal::WaitForOwned(window, 0), nullptr);
        }
    });
}

}  // namespace
