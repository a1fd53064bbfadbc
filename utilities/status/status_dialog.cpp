/*
 * Builds the five tabs in code and switches between two sets of controls that overlap: caption and
 * value texts for figures, and a list view for processes and modules. OnInit fetches the window
 * handles that the other methods rely on, so it has to run before them. A tab change then leads to
 * one Show method, which first sets the visible controls through SetListMode and next samples
 * fresh data from the status functions. Process ids travel as item data from the snapshot into the
 * controls and back out when the user stops or chooses a process.
 */
#include "status_dialog.h"

#include <commctrl.h>

#include <vector>

#include "resource.h"
#include "status_figures.h"

namespace {

// The order must match the Tab enumeration: a name's index becomes its tab index, which
// OnTabChanged compares with the enumerators, so CF at index 2 is CardTab.
const wchar_t* const kTabNames[] = {L"Memory", L"NAND", L"CF", L"Process", L"Module"};

constexpr int kNameColumnWidth = 120;
constexpr int kThreadsColumnWidth = 60;

// The flags are 0, so one call moves, resizes and raises the control; with SWP_NOZORDER it could
// stay hidden behind the tab control.
void PlaceOnTop(HWND control, int x, int y, int width, int height)
{
    SetWindowPos(control, HWND_TOP, x, y, width, height, 0);
}

void InsertColumn(HWND list, int column, const wchar_t* title, int width)
{
    LVCOLUMNW lvc = {};
    lvc.mask = LVCF_TEXT | LVCF_FMT;
    lvc.fmt = LVCFMT_LEFT;
    lvc.pszText = const_cast<wchar_t*>(title);
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&lvc));
    // The mask above leaves out LVCF_WIDTH, so the width takes effect only through this second
    // message, once the column exists.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
}

// A row with its name, its second column and the process it stands for (0 for
// module rows), inserted at index row.
void InsertRow(HWND list, int row, const std::wstring& name, const std::wstring& second, LPARAM processId)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(name.c_str());
    item.lParam = processId;
    // The second column is set at the index the list reports, not at row, because a sorting list
    // may place the item elsewhere; a negative index means that nothing was inserted.
    const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (index < 0)
        return;
    LVITEMW sub = {};
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(second.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
}

std::wstring Decimal(DWORD value)
{
    // The largest DWORD, 4294967295, takes ten digits and a terminator, so 16 characters are
    // enough.
    wchar_t text[16] = {};
    _ultow_s(value, text, ARRAYSIZE(text), 10);
    return text;
}

}  // namespace

StatusDialog::StatusDialog()
{
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
}

const MessageMapEntry* StatusDialog::MessageMap() const
{
    // Static, because the caller keeps using the returned pointer after this call ends;
    // kEndOfMessageMap must stay last to mark the end of the table.
    static const MessageMapEntry map[] = {
        OnNotifyCode(IDC_STATUS_TABS, TCN_SELCHANGE, &StatusDialog::OnTabChanged),
        OnClicked(IDC_STATUS_STOP, &StatusDialog::OnStopProcess),
        OnCommandCode(IDC_STATUS_PROCESSES, CBN_SELCHANGE, &StatusDialog::OnProcessChosen),
        kEndOfMessageMap,
    };
    return map;
}

void StatusDialog::OnInit()
{
    tabs_ = Item(IDC_STATUS_TABS);
    captions_ = Item(IDC_STATUS_CAPTIONS);
    values_ = Item(IDC_STATUS_VALUES);
    list_ = Item(IDC_STATUS_LIST);
    stop_ = Item(IDC_STATUS_STOP);
    processes_ = Item(IDC_STATUS_PROCESSES);

    // Each tab as wide as its text, not the control's default minimum (54
    // pixels), so that all five fit side by side and no scroll arrows show.
    SendMessageW(tabs_, TCM_SETMINTABWIDTH, 0, 0);
    for (int tab = 0; tab < static_cast<int>(ARRAYSIZE(kTabNames)); ++tab) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(kTabNames[tab]);
        SendMessageW(tabs_, TCM_INSERTITEMW, tab, reinterpret_cast<LPARAM>(&item));
    }
    SetWindowPos(tabs_, nullptr, 1, 2, 238, 266, SWP_NOZORDER);

    // The pages' controls lie over the tab control.
    PlaceOnTop(captions_, 15, 50, 120, 200);
    PlaceOnTop(values_, 150, 50, 80, 200);
    PlaceOnTop(list_, 15, 50, 210, 180);
    InsertColumn(list_, 0, L"Name", kNameColumnWidth);
    InsertColumn(list_, 1, L"Threads", kThreadsColumnWidth);

    // The Stop button and the process choice share one place; at most one shows.
    PlaceOnTop(stop_, 95, 240, 130, 20);
    PlaceOnTop(processes_, 95, 240, 130, 20);
    ShowWindow(processes_, SW_HIDE);

    // The dialog opens on the first tab, whose page is filled here directly because no tab change
    // has been notified yet.
    SetListMode(false);
    ShowMemoryPage();
}

void StatusDialog::OnTabChanged(NMHDR*, LRESULT* result)
{
    switch (SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)) {
    case MemoryTab: ShowMemoryPage(); break;
    case NandTab: ShowStoragePage(nandFolder.c_str()); break;
    case CardTab: ShowStoragePage(cardFolder.c_str()); break;
    case ProcessTab: ShowProcessPage(); break;
    case ModuleTab: ShowModulePage(); break;
    default: break;
    }
    *result = 0;
}

void StatusDialog::OnStopProcess()
{
    // The selection mark is -1 when no row has been marked, and the button then does nothing.
    const int row = static_cast<short>(SendMessageW(list_, LVM_GETSELECTIONMARK, 0, 0));
    if (row < 0)
        return;
    // Each row carries the id of its process, so every listed process can be
    // stopped, however long the list.
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return;
    status::StopProcess(static_cast<DWORD>(item.lParam));
    // The list is sampled anew whether or not the stop worked. Termination may still be under way
    // at that moment, so the process can appear once more.
    ShowProcessPage();
}

void StatusDialog::OnProcessChosen()
{
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected.
    const int index = static_cast<short>(SendMessageW(processes_, CB_GETCURSEL, 0, 0));
    if (index < 0)
        return;
    const LRESULT id = SendMessageW(processes_, CB_GETITEMDATA, index, 0);
    if (id == CB_ERR)
        return;
    FillModuleList(static_cast<DWORD>(id));
}

// List mode shows Stop but leaves the process choice as it was, so both list pages set that
// control themselves after this call. Figure mode hides the two of them, since neither page of
// figures uses them.
void StatusDialog::SetListMode(bool list)
{
    ShowWindow(captions_, list ? SW_HIDE : SW_SHOW);
    ShowWindow(values_, list ? SW_HIDE : SW_SHOW);
    ShowWindow(list_, list ? SW_SHOW : SW_HIDE);
    ShowWindow(stop_, list ? SW_SHOW : SW_HIDE);
    if (!list)
        ShowWindow(processes_, SW_HIDE);
}

void StatusDialog::ShowFigures(const wchar_t* captions, const std::wstring& values)
{
    SetWindowTextW(captions_, captions);
    SetWindowTextW(values_, values.c_str());
}

void StatusDialog::ShowMemoryPage()
{
    SetListMode(false);
    ShowFigures(status::kMemoryCaptions, status::CurrentMemoryFigures());
}

void StatusDialog::ShowStoragePage(const wchar_t* folder)
{
    SetListMode(false);
    ShowFigures(status::kStorageCaptions, status::FolderFigures(folder));
}

void StatusDialog::ClearList()
{
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
}

void StatusDialog::ShowProcessPage()
{
    SetListMode(true);
    ShowWindow(processes_, SW_HIDE);
    ClearList();
    std::vector<status::ProcessRow> rows;
    // On failure the message appears over an already cleared list, and the loop below adds nothing
    // because rows started out empty.
    if (!takeProcessSnapshot(&rows))
        ShowMessage(L"Error!");
    int row = 0;
    for (const status::ProcessRow& process : rows)
        InsertRow(list_, row++, process.name, Decimal(process.threads), static_cast<LPARAM>(process.id));
}

void StatusDialog::ShowModulePage()
{
    SetListMode(true);
    // Must follow SetListMode(true), which has just shown Stop in the place that the process
    // choice needs.
    ShowWindow(stop_, SW_HIDE);
    ShowWindow(processes_, SW_SHOW);
    SendMessageW(processes_, CB_RESETCONTENT, 0, 0);
    std::vector<status::ProcessRow> rows;
    if (!takeProcessSnapshot(&rows))
        ShowMessage(L"Error!");
    for (const status::ProcessRow& process : rows) {
        // The id is attached at the index the combo box returns, which differs from the snapshot
        // position if the box sorts its strings. A failed insertion is skipped, so no other item
        // gets the wrong id.
        const LRESULT index = SendMessageW(processes_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(process.name.c_str()));
        if (index >= 0)
            SendMessageW(processes_, CB_SETITEMDATA, index, static_cast<LPARAM>(process.id));
    }
    // Without a process to choose there are no modules to show: the list is
    // emptied rather than filled for an id of an older snapshot.
    if (SendMessageW(processes_, CB_GETCOUNT, 0, 0) <= 0) {
        ClearList();
        return;
    }
    // Selecting by message sends no CBN_SELCHANGE, so OnProcessChosen does not run and the modules
    // of the first item are filled in explicitly.
    SendMessageW(processes_, CB_SETCURSEL, 0, 0);
    FillModuleList(static_cast<DWORD>(SendMessageW(processes_, CB_GETITEMDATA, 0, 0)));
}

void StatusDialog::FillModuleList(DWORD processId)
{
    ClearList();
    std::vector<std::wstring> modules;
    if (!status::TakeModuleSnapshot(processId, &modules))
        ShowMessage(L"Error!");
    int row = 0;
    // Modules have no thread count, hence the dash, and their item data is 0 since Stop is hidden
    // while they are listed.
    for (const std::wstring& module : modules)
        InsertRow(list_, row++, module, L"-", 0);
}
