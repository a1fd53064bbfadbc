/*
 * Runs the dialog that puts programs into the link slots of a page. Choosing a storage folder
 * fills the program list, whose rows carry the sub-path their program was found in; adding a
 * program joins storageFolder, that sub-path and the file name into a link target. Links are
 * edited in linkTable and in the link list together, and a row number there serves as the slot
 * index, so the two must stay in step. Edits reach the page file only on saving, and changing the
 * page reloads the table. Page 0 differs: its slots have fixed places, so it goes through the
 * shared-link methods.
 */
#include "assign_dialog.h"

#include "device.h"
#include "device_path.h"
#include "resource.h"
#include "scoped_win.h"
#include "shell_protocol.h"

#include <cwchar>
#include <new>

namespace {

// Each folder ends in a backslash: ScanPrograms cuts off exactly this many characters to get a
// sub-path, which must not begin with one.
const wchar_t* const kNandFolder = L"\\nand disk\\program files\\";
const wchar_t* const kCardFolder = L"\\storage card\\program files\\";
const wchar_t* const kSystemFolder = L"\\program disk\\";

// The order matters: a name's index here is its row in the page box, and OnPageChange takes that
// row as the page number.
const wchar_t* const kPageNames[] = {L"0 (Global)", L"1 (Main)",  L"2 (Games)", L"3 (Utilities)", L"4 (Media)",
                                     L"5 (Other)",  L"6",         L"7",         L"8"};

// The row of an empty shared hot spot on page 0.
const wchar_t* const kEmptySharedRow = L"(пусто)";

// One level of the program search: folder, sub-path and "*.*".
constexpr size_t kPatternChars = 164;

const MessageMapEntry kAssignMap[] = {
    OnClicked(IDC_NAND, &AssignDialog::OnNand),
    OnClicked(IDC_CF, &AssignDialog::OnCF),
    OnClicked(IDC_SYS, &AssignDialog::OnSys),
    OnCommandCode(IDC_PAGE, CBN_SELCHANGE, &AssignDialog::OnPageChange),
    OnClicked(IDC_ADD, &AssignDialog::OnAdd),
    OnCommandCode(IDC_PROGRAMS, LBN_DBLCLK, &AssignDialog::OnAdd),
    OnClicked(IDC_REMOVE, &AssignDialog::OnRemove),
    OnCommandCode(IDC_PAGE_LINKS, LBN_DBLCLK, &AssignDialog::OnRemove),
    OnClicked(IDC_SAVE, &AssignDialog::OnSave),
    OnTimerEvent(&AssignDialog::OnTimer),
    OnMessageEvent(WM_DESTROY, &AssignDialog::OnDestroy),
    kEndOfMessageMap,
};

}  // namespace

// HintDialog

HintDialog::HintDialog(const wchar_t* key) : Dialog(IDD_HINT, nullptr), key_(key) {}

void HintDialog::OnOK()
{
    if (IsDlgButtonChecked(hwnd(), IDC_HINT_NO_REPEAT) == BST_CHECKED) {
        // Only the key's being there counts.
        HKEY key = nullptr;
        DWORD disposition;
        // The key is closed again at the end of this block. A failure to create it goes
        // unreported; the hint then simply comes back next time.
        const ScopedRegKey made(RegCreateKeyExW(HKEY_CLASSES_ROOT, key_, 0, const_cast<wchar_t*>(L"DUMMY"),
                                                REG_OPTION_NON_VOLATILE, 0, nullptr, &key,
                                                &disposition) == ERROR_SUCCESS
                                    ? key
                                    : nullptr);
    }
    Dialog::OnOK();
}

// AssignDialog

AssignDialog::AssignDialog(wchar_t* pagePath, LinkSlot* table)
    : UtilityDialog(false), pagePath(pagePath), linkTable(table)
{
}

const MessageMapEntry* AssignDialog::MessageMap() const
{
    return kAssignMap;
}

void AssignDialog::OnInit()
{
    HWND pages = Item(IDC_PAGE);
    for (const wchar_t* name : kPageNames)
        SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Setting the selection from code sends no CBN_SELCHANGE, so currentPage is set and the page
    // loaded by hand below.
    SendMessageW(pages, CB_SETCURSEL, 1, 0);
    CheckDlgButton(hwnd(), IDC_NAND, BST_CHECKED);
    wcscpy(storageFolder, kNandFolder);
    currentPage = 1;
    LoadPageLinks();
    ScanPrograms(L"", true);
    FitProgramListWidth();
    // The hint waits for a timer, so that it is not opened as a modal child while this dialog is
    // still being initialised.
    SetTimer(hwnd(), kHintTimer, kHintDelayMs, nullptr);
}

// The rows' sub-paths hold only under the storageFolder they were found in, so the list is emptied
// and refilled whenever the folder changes.
void AssignDialog::SelectStorage(const wchar_t* folder, bool withSubFolders)
{
    ClearProgramList();
    wcsncpy(storageFolder, folder, ARRAYSIZE(storageFolder) - 1);
    // wcsncpy writes no terminator when the source fills the space it is given.
    storageFolder[ARRAYSIZE(storageFolder) - 1] = 0;
    ScanPrograms(L"", withSubFolders);
    FitProgramListWidth();
}

void AssignDialog::OnNand()
{
    SelectStorage(kNandFolder, true);
}

void AssignDialog::OnCF()
{
    SelectStorage(kCardFolder, true);
}

void AssignDialog::OnSys()
{
    // Only the folder itself is searched here, not the folders below it.
    SelectStorage(kSystemFolder, false);
}

void AssignDialog::OnPageChange()
{
    LRESULT selected = SendMessageW(Item(IDC_PAGE), CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return;
    // From here on the old page's table is given up, along with any edits not yet saved.
    currentPage = static_cast<int16_t>(selected);
    LoadPageLinks();
}

void AssignDialog::OnAdd()
{
    AddLink();
}

void AssignDialog::OnRemove()
{
    RemoveLink();
}

void AssignDialog::OnSave()
{
    SavePageLinks();
}

void AssignDialog::OnTimer(UINT_PTR id)
{
    if (id != kHintTimer)
        return;
    // The timer repeats until killed. It is stopped before the hint opens, because the hint's own
    // message loop would go on delivering it and open more hints.
    KillTimer(hwnd(), kHintTimer);
    // The device ignores the access rights asked; desktop Win32 wants some.
    if (OpenRegKey(HKEY_CLASSES_ROOT, hintKey, KEY_QUERY_VALUE))
        return;
    // Reached only while the registry key is absent, that is, until HintDialog::OnOK has made it.
    HintDialog hint(hintKey);
    RunChild(hint);
}

void AssignDialog::OnDestroy()
{
    // WM_DESTROY reaches the dialog before its child windows are destroyed, so the list can still
    // be asked for the strings to free.
    ClearProgramList();
    // Posted rather than sent, so closing does not wait for the shell. It goes out whether or not
    // anything was saved.
    if (HWND shell = FindWindowW(kMainWindowClass, kMainWindowTitle))
        PostMessageW(shell, kReloadRequest, kReloadRequestWParam, 0);
}

// Lists the .exe files of one folder and calls itself for those below. subPath is relative to
// storageFolder and either empty or closed by a backslash: with "Games\" the search pattern is
// storageFolder followed by "Games\*.*", and a folder "Chess" found there is searched as
// "Games\Chess\".
void AssignDialog::ScanPrograms(const wchar_t* subPath, bool withSubFolders)
{
    wchar_t pattern[kPatternChars] = {};
    // A folder too deep for the pattern buffer is not searched.
    // storageFolder ends in "\", and so does a sub-path below it.
    if (!JoinDevicePath(pattern, storageFolder, subPath) || !JoinDevicePath(pattern, pattern, L"*.*"))
        return;
    WIN32_FIND_DATAW entry;
    const ScopedFind search(DeviceFindFirstFile(pattern, &entry));
    if (!search)
        return;
    HWND programs = Item(IDC_PROGRAMS);
    do {
        const wchar_t* name = entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Skipped at every depth, and only in this exact spelling.
            if (!withSubFolders || wcscmp(name, L"Patch") == 0)
                continue;
            // The folder with its closing "\"; its sub-path is what follows
            // storageFolder.
            wchar_t folder[kPatternChars] = {};
            // A link to a folder is not followed: what it holds is not the device's.
            if (JoinDevicePath(folder, storageFolder, subPath) && JoinDevicePath(folder, folder, name) &&
                JoinDevicePath(folder, folder, L"") && DeviceIsOwnEntry(folder))
                ScanPrograms(folder + wcslen(storageFolder), withSubFolders);
            // A folder is done with here, so one whose name ends in ".exe" is not listed as a
            // program.
            continue;
        }
        size_t length = wcslen(name);
        // The length is tested first, so that the last four characters exist. The comparison heeds
        // case.
        if (length < 4 || wcscmp(name + length - 4, L".exe") != 0)
            continue;
        // The row needs its own copy, since subPath may point into the caller's local buffer,
        // which is gone once the search returns. ClearProgramList frees it.
        wchar_t* copy = new (std::nothrow) wchar_t[wcslen(subPath) + 1];
        if (!copy)
            continue;
        wcscpy(copy, subPath);
        LRESULT row = SendMessageW(programs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (row == LB_ERR || row == LB_ERRSPACE) {
            // No row took the copy over, so nothing else would free it.
            delete[] copy;
            continue;
        }
        SendMessageW(programs, LB_SETITEMDATA, row, reinterpret_cast<LPARAM>(copy));
    } while (DeviceFindNextFile(search.get(), &entry));
}

void AssignDialog::FitProgramListWidth()
{
    HWND programs = Item(IDC_PROGRAMS);
    if (!programs)
        return;
    const ScopedWindowDc listDc(programs);
    if (!listDc.valid())
        return;
    const HDC dc = listDc.get();
    // Text is measured with the font selected into the DC, so it has to be the list's own font for
    // the widths to match what is drawn.
    const ScopedSelect font(dc, reinterpret_cast<HFONT>(SendMessageW(programs, WM_GETFONT, 0, 0)));
    // Stays 0 for an empty list, which then gets no horizontal extent. A widest name of 150 pixels
    // gives an extent of 154.
    LONG widest = 0;
    const LRESULT count = SendMessageW(programs, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        wchar_t name[MAX_PATH] = {};
        // LB_GETTEXT is given no buffer size, so a name that would not fit is left out of the
        // measuring.
        if (SendMessageW(programs, LB_GETTEXTLEN, row, 0) >= static_cast<LRESULT>(ARRAYSIZE(name)))
            continue;
        const LRESULT length = SendMessageW(programs, LB_GETTEXT, row, reinterpret_cast<LPARAM>(name));
        SIZE extent = {};
        if (length > 0 && GetTextExtentPoint32W(dc, name, static_cast<int>(length), &extent) && extent.cx > widest)
            widest = extent.cx;
    }
    // The list box draws its rows 2 pixels in from its left edge.
    SendMessageW(programs, LB_SETHORIZONTALEXTENT, widest ? widest + 4 : 0, 0);
}

// The list box knows nothing of the strings behind its rows, so they are freed here before its
// content is reset. Every path that empties the list must come through here.
void AssignDialog::ClearProgramList()
{
    HWND programs = Item(IDC_PROGRAMS);
    if (!programs)
        return;
    LRESULT count = SendMessageW(programs, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        LRESULT data = SendMessageW(programs, LB_GETITEMDATA, row, 0);
        if (data != LB_ERR)
            delete[] reinterpret_cast<wchar_t*>(data);
        // Cleared at once, so that no row is left pointing at freed memory.
        SendMessageW(programs, LB_SETITEMDATA, row, 0);
    }
    SendMessageW(programs, LB_RESETCONTENT, 0, 0);
}

void AssignDialog::LoadPageLinks()
{
    HWND links = Item(IDC_PAGE_LINKS);
    bool addressed = AddressPage(pagePath, kPathChars, currentPage);
    if (!addressed || !ReadPageLinks(pagePath, currentPage, linkTable)) {
        // ReadPageLinks was not called in this case, so the table would still hold the previous
        // page's links, and a save could carry them over.
        if (!addressed)
            memset(linkTable, 0, kLinkSlots * sizeof(LinkSlot));
        ShowMessage(L"Can't load the page data");
        SendMessageW(links, LB_RESETCONTENT, 0, 0);
        return;
    }
    ShowPageLinks();
}

void AssignDialog::ShowPageLinks()
{
    HWND links = Item(IDC_PAGE_LINKS);
    SendMessageW(links, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kLinkSlots; ++i) {
        // Other pages skip their empty slots. Row and slot numbers therefore agree only while the
        // used slots stand at the front without gaps, which AddLink and RemoveLink count on.
        const LinkSlot& slot = linkTable[i];
        // Page 0's slots are the shared hot spots: row i stays slot i.
        const bool shown = currentPage == 0 ? i < PageLinkCapacity(0) : slot.kind != KindEmpty;
        if (!shown)
            continue;
        const wchar_t* text = slot.kind == KindEmpty ? kEmptySharedRow : slot.label;
        LRESULT row = SendMessageW(links, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (row >= 0)
            SendMessageW(links, LB_SETITEMDATA, row, slot.kind);
    }
}

void AssignDialog::SavePageLinks()
{
    // The path is worked out again from currentPage before writing. On failure the table is left
    // alone, so saving can be tried again.
    if (!AddressPage(pagePath, kPathChars, currentPage) || !WritePageLinks(pagePath, currentPage, linkTable))
        ShowMessage(L"Can't write to the page file");
}

void AssignDialog::AddLink()
{
    HWND links = Item(IDC_PAGE_LINKS);
    HWND programs = Item(IDC_PROGRAMS);
    LRESULT selectedLink = SendMessageW(links, LB_GETCURSEL, 0, 0);
    // A new link goes right below the selected one: row 2 selected gives position 3. With none
    // selected, -1 makes LB_INSERTSTRING append.
    LRESULT position = selectedLink == LB_ERR ? -1 : selectedLink + 1;
    LRESULT program = SendMessageW(programs, LB_GETCURSEL, 0, 0);
    if (program == LB_ERR)
        return;

    wchar_t fileName[MAX_PATH] = {};
    LRESULT nameLength = SendMessageW(programs, LB_GETTEXTLEN, program, 0);
    // Checked beforehand, because LB_GETTEXT copies the whole name whatever the buffer holds.
    if (nameLength == LB_ERR || nameLength >= static_cast<LRESULT>(ARRAYSIZE(fileName)))
        return;
    SendMessageW(programs, LB_GETTEXT, program, reinterpret_cast<LPARAM>(fileName));
    const wchar_t* subPath = reinterpret_cast<const wchar_t*>(SendMessageW(programs, LB_GETITEMDATA, program, 0));
    // A row without a sub-path counts as a program directly in storageFolder.
    if (!subPath || reinterpret_cast<LRESULT>(subPath) == LB_ERR)
        subPath = L"";

    wchar_t target[kSlotChars] = {};
    bool fits = JoinDevicePath(target, storageFolder, subPath) && JoinDevicePath(target, target, fileName);
    // When the path did not fit, target is incomplete, so CheckNewLink is not asked about it.
    AddRefusal refusal = fits ? CheckNewLink(linkTable, currentPage, target) : AddRefusal::TargetTooLong;
    if (refusal == AddRefusal::PageFull) {
        // Kept short, so that the message box fits the 240-pixel screen.
        wchar_t text[96];
        _snwprintf(text, ARRAYSIZE(text), L"Page %d is full: %d links at most.\nRemove a link to add another.",
                   currentPage, PageLinkCapacity(currentPage));
        // _snwprintf leaves out the terminator when the text fills the buffer.
        text[ARRAYSIZE(text) - 1] = 0;
        ShowMessage(text);
        return;
    }
    if (refusal == AddRefusal::TargetTooLong) {
        ShowMessage(L"The program's path is too long for a link (119 characters at most).");
        return;
    }

    wchar_t label[kLabelFieldChars];
    MakeLabel(fileName, label, ARRAYSIZE(label));
    if (currentPage == 0) {
        // With nothing selected this passes LB_ERR, which is -1; AddSharedLink takes any negative
        // row as no selection.
        AddSharedLink(static_cast<int>(selectedLink), label, target);
        return;
    }
    // The list goes first, because the row it returns is the slot the table must use.
    LRESULT row = SendMessageW(links, LB_INSERTSTRING, position, reinterpret_cast<LPARAM>(label));
    if (row < 0 || row >= kLinkSlots) {
        // The row has no slot to stand for it, so it is taken out again to keep list and table
        // alike.
        if (row >= 0)
            SendMessageW(links, LB_DELETESTRING, row, 0);
        return;
    }
    SendMessageW(links, LB_SETITEMDATA, row, KindFile);
    InsertLink(linkTable, static_cast<int>(row), label, target);
}

void AssignDialog::RemoveLink()
{
    HWND links = Item(IDC_PAGE_LINKS);
    LRESULT row = SendMessageW(links, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR || row >= kLinkSlots)
        return;
    if (currentPage == 0) {
        RemoveSharedLink(static_cast<int>(row));
        return;
    }
    if (linkTable[row].kind == KindFolder &&
        ShowMessage(L"This item is a Directory link assigned on the desktop.\nDo you want to remove the link?",
                    kMessageCaption, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    // Counted before the row is deleted, so RemoveLinkAt gets the number of links including the
    // one to go.
    LRESULT count = SendMessageW(links, LB_GETCOUNT, 0, 0);
    SendMessageW(links, LB_DELETESTRING, row, 0);
    RemoveLinkAt(linkTable, static_cast<int>(row), static_cast<int>(count));
}

// Page 0's links belong to the shared hot spots by their place: a new link
// takes the selected hot spot when it is empty, else the next empty one, and
// a removed link leaves its hot spot empty; no other link moves.
void AssignDialog::AddSharedLink(int selectedRow, const wchar_t* label, const wchar_t* target)
{
    // The search starts at the selected row, or at slot 0 when none is selected.
    int slot = FreeSharedSlot(linkTable, selectedRow < 0 ? 0 : selectedRow);
    if (slot < 0)
        return;
    PlaceLink(linkTable, slot, label, target);
    ShowPageLinks();
    // Rebuilding the list loses the selection. It returns to the row the user had chosen, even if
    // the link went to another slot.
    if (selectedRow >= 0)
        SendMessageW(Item(IDC_PAGE_LINKS), LB_SETCURSEL, selectedRow, 0);
}

void AssignDialog::RemoveSharedLink(int row)
{
    // Removing from a hot spot that is already empty does nothing.
    if (row >= PageLinkCapacity(0) || linkTable[row].kind == KindEmpty)
        return;
    ClearLinkAt(linkTable, row);
    ShowPageLinks();
    SendMessageW(Item(IDC_PAGE_LINKS), LB_SETCURSEL, row, 0);
}

// AssignApp

BOOL AssignApp::InitInstance()
{
    static wchar_t pagePath[kPathChars];
    CopyCommandLine(commandLine(), pagePath, ARRAYSIZE(pagePath));
    // The closing parentheses zero every slot, so the table holds no stray data before the first
    // page is read.
    LinkSlot* table = new (std::nothrow) LinkSlot[kLinkSlots]();
    if (!table)
        return FALSE;
    {
        AssignDialog dialog(pagePath, table);
        // Points at a local object, so it is set only around DoModal and cleared before the dialog
        // goes out of scope.
        mainDialog = &dialog;
        dialog.DoModal();
        // The dialog only borrows the table, so it is freed here, once DoModal has returned and no
        // more messages are handled.
        delete[] table;
        mainDialog = nullptr;
    }
    return FALSE;
}
