/*
 * Works a file picker's controls through window messages and reads their state back. RunPicker
 * hands the call to modal::RunModal, which runs it on the test's thread and the callback on
 * another; the callback then uses the other functions with the picker's window. Reads, selections
 * and text changes are sent, so they are complete on return. Clicks and keys are posted, so the
 * callback has to wait for what they cause.
 */
#include "picker_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "file_picker.h"

namespace pickertest {

namespace {

HWND List(HWND picker)
{
    return GetDlgItem(picker, picker::kList);
}

LPARAM Point(const RECT& r)
{
    // The centre of the rectangle, packed as mouse messages expect it: 10 to 30 across and 40 to
    // 60 down gives (20, 50).
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

BOOL RunPicker(const std::function<BOOL(OPENFILENAMEW*)>& pick, OPENFILENAMEW* request,
               const std::wstring& caption, const std::function<void(HWND picker)>& drive)
{
    // Taken on the calling thread, which owns the picker; the search lambda runs on the driver's
    // thread.
    const DWORD thread = GetCurrentThreadId();
    return static_cast<BOOL>(modal::RunModal([&] { return static_cast<INT_PTR>(pick(request)); },
                                             [&] { return modal::FindDialog(thread, caption); }, drive, "picker"));
}

std::vector<ListEntry> ListEntries(HWND picker)
{
    return ListViewEntries(List(picker));
}

std::vector<ListEntry> ListViewEntries(HWND list)
{
    std::vector<ListEntry> entries;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = ARRAYSIZE(text);
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        entries.push_back({text, item.iImage});
    }
    return entries;
}

int IndexOf(HWND picker, const std::wstring& name)
{
    const std::vector<ListEntry> entries = ListEntries(picker);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::wstring SelectedName(HWND picker)
{
    HWND list = List(picker);
    // Starting from -1 makes the search include the first entry. With several entries selected,
    // the first one is returned.
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected < 0)
        return std::wstring();
    wchar_t text[MAX_PATH] = {};
    LVITEMW item = {};
    item.pszText = text;
    item.cchTextMax = ARRAYSIZE(text);
    SendMessageW(list, LVM_GETITEMTEXTW, selected, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring ControlText(HWND picker, int id)
{
    return modal::TextOf(GetDlgItem(picker, id));
}

std::wstring FolderShown(HWND picker)
{
    // Read in one go per entry: the picker may refill the drop-down meanwhile.
    HWND combo = GetDlgItem(picker, picker::kFolderCombo);
    const LRESULT current = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    wchar_t text[MAX_PATH] = {};
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, current, 0);
    // Covers no current entry (-1), an entry that is gone by the time its length is asked for
    // (CB_ERR) and a text too long for the buffer: 259 characters is the most that fits with the
    // terminator.
    if (current < 0 || length < 0 || length >= static_cast<LRESULT>(ARRAYSIZE(text)))
        return std::wstring();
    SendMessageW(combo, CB_GETLBTEXT, current, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::wstring> FolderChoices(HWND picker)
{
    return modal::ComboTexts(GetDlgItem(picker, picker::kFolderCombo));
}

void SetName(HWND picker, const std::wstring& text)
{
    SendMessageW(GetDlgItem(picker, picker::kNameEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ChooseInCombo(HWND picker, int comboId, int index)
{
    HWND combo = GetDlgItem(picker, comboId);
    // CB_SETCURSEL does not notify the parent, so the picker would not react without the two
    // notifications sent below.
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    // What a closed drop-down list reports when the user picks an entry.
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
}

void SelectEntry(HWND picker, int index)
{
    LVITEMW state = {};
    // The mask names the bits to change; the entry's other state bits stay as they are.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(picker), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
}

void DoubleClickEntry(HWND picker, int index)
{
    HWND list = List(picker);
    // Scrolled into view first, since the rectangle is in client coordinates and the clicks have
    // to land inside the list's visible part.
    SendMessageW(list, LVM_ENSUREVISIBLE, index, FALSE);
    RECT r = {};
    // On input, left says which part of the entry is wanted; the call then overwrites it with the
    // rectangle's real left edge.
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    // The order in which Windows reports a double click: down, up, double-click, up. The second
    // press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(r));
    PostMessageW(list, WM_LBUTTONUP, 0, Point(r));
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(r));
    PostMessageW(list, WM_LBUTTONUP, 0, Point(r));
}

void EnterOnEntry(HWND picker, int index)
{
    SendMessageW(picker, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List(picker)), TRUE);
    // Sent, so the selection is in place before the posted Enter is handled.
    SelectEntry(picker, index);
    PressKeyInList(picker, VK_RETURN);
}

void PressKeyInList(HWND picker, UINT key)
{
    // SetFocus does not reach a window of another thread, so the dialog is asked to move the focus
    // itself. TRUE says that wParam is a control's handle.
    SendMessageW(picker, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List(picker)), TRUE);
    PostMessageW(List(picker), WM_KEYDOWN, key, 1);
    // A key release has a repeat count of 1 and bits 30 and 31 set: the key was down before and is
    // now going up.
    PostMessageW(List(picker), WM_KEYUP, key, 0xC0000001);
}

void ClickButton(HWND picker, int id)
{
    PostMessageW(GetDlgItem(picker, id), BM_CLICK, 0, 0);
}

HWND WaitForMessageBox(HWND picker)
{
    return modal::WaitForOwnedDialog(picker);
}

std::wstring MessageBoxText(HWND box)
{
    return modal::MessageText(box);
}

void DismissMessageBox(HWND box)
{
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

namespace {

struct PopupSearch {
    HMENU menu;
    HWND found;
};

BOOL CALLBACK MatchPopup(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<PopupSearch*>(lParam);
    wchar_t className[16] = {};
    GetClassNameW(window, className, ARRAYSIZE(className));
    // Menu windows share the class #32768, so the menu handle tells them apart. The class is
    // tested first, so MN_GETHMENU goes only to menu windows. A longer class name is cut to 15
    // characters and still cannot match.
    if (wcscmp(className, L"#32768") == 0 && IsWindowVisible(window) &&
        reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)) == search.menu) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND PopupShowing(DWORD thread, HMENU menu)
{
    PopupSearch search = {menu, nullptr};
    EnumThreadWindows(thread, MatchPopup, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int HighlightedPosition(HMENU menu)
{
    // An invalid menu gives a count of -1, so the loop does not run and the result is -1.
    const int count = GetMenuItemCount(menu);
    // For an entry with a submenu, the state's high byte holds the submenu's item count; MF_HILITE
    // lies in the low byte, so the test works there too.
    for (int position = 0; position < count; ++position)
        if (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_HILITE)
            return position;
    return -1;
}

}  // namespace pickertest
