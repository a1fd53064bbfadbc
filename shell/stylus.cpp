/*
 * Turns pen presses on the page into pressed looks, taps and the long-press menu. OnStylusDown
 * picks the item and starts the hold timer, OnStylusMove follows the pen in and out of it, and
 * either OnHoldTimer opens the items menu or OnStylusUp hands the item to TapItem. They share
 * selectedItem, pressShown, holdTimer and stylusPoint, so a change to one handler must leave these
 * consistent for the next.
 */
#include "stylus.h"

#include "coshell.h"
#include "date_dialog.h"
#include "dialogs.h"
#include "pages.h"
#include "paint.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_window.h"
#include "resource.h"
#include "scoped_win.h"
#include "state.h"
#include "stylus_menu.h"
#include "text.h"

namespace {

bool Inside(const PageItem& item, int x, int y)
{
    POINT point = {x, y};
    return PtInRect(&item.rect, point) != 0;
}

void ShowState(HWND window, bool released, int index)
{
    ScopedWindowDc dc(window);
    if (dc.valid())
        DrawItemState(dc.get(), released, index);
}

void StopHoldTimer(HWND window)
{
    if (holdTimer) {
        KillTimer(window, holdTimer);
        holdTimer = 0;
    }
}

// The comparison is case-sensitive: a target ending in ".VPG" is passed to CoshExecute instead of
// being opened as a page.
bool IsPageFile(const wchar_t* target)
{
    size_t length = TextLength(target, kTargetChars);
    return length >= 4 && wcscmp(target + length - 4, L".vpg") == 0;
}

void FollowLink(HWND window, PageItem& item)
{
    if (IsPageFile(item.target)) {
        // Runs while pagePath still names the page being left; the new path is set only
        // afterwards.
        SaveIfChanged();
        wchar_t page[kTargetChars];
        CopyText(page, kTargetChars, item.target);
        CopyText(paths->pagePath, kTargetChars, page);
        LoadSharedItems();
        SwitchPage();
    } else {
        CoshExecute(window, item.target, nullptr);
    }
}

void SwitchToPageCode(const wchar_t* code)
{
    SaveIfChanged();
    size_t length = TextLength(paths->pagePath, kTargetChars);
    // The page number is the two characters before ".vpg". With "page01.vpg" (length 10), places 4
    // and 5 are replaced, so code "07" gives "page07.vpg". A shorter code leaves the path alone,
    // and SwitchPage still runs.
    if (length >= 6 && code[0] && code[1]) {
        paths->pagePath[length - 6] = code[0];
        paths->pagePath[length - 5] = code[1];
    }
    SwitchPage();
}

}  // namespace

void OnStylusDown(HWND window, int x, int y)
{
    selectedItem = -1;
    stylusPoint = POINT{x, y};
    for (int i = 0; i < itemCount; ++i) {
        PageItem& item = itemTable[i];
        if (!Inside(item, x, y))
            continue;
        // A later hit replaces an earlier one: with a task widget at entry 3 and a link over it at
        // entry 7, the press ends up on 7. The search stops at the first item that is not such a
        // widget.
        selectedItem = static_cast<int16_t>(i);
        if (item.type == AppointmentList || item.type == TaskList) {
            // A press on a widget reads its list afresh; the press goes on to
            // the hot spots under it.
            if (item.type == AppointmentList)
                ReadAppointmentSummary();
            else
                ReadTasks();
            InvalidateRect(window, &item.rect, FALSE);
            continue;
        }
        ShowState(window, false, i);
        pressShown = true;
        holdTimer = SetTimer(window, kHoldTimerId, kHoldMilliseconds, nullptr);
        return;
    }
}

void OnStylusMove(HWND window, WPARAM keys, int x, int y)
{
    // The comparison is exact, so a move with a further key or button flag set is ignored too.
    if (selectedItem < 0 || keys != MK_LBUTTON)
        return;
    stylusPoint = POINT{x, y};
    const bool inside = Inside(itemTable[selectedItem], x, y);
    // Drawing happens only when the pen crosses the item's edge. Coming back in restores the
    // pressed look but does not start the hold timer again.
    if (inside && !pressShown) {
        ShowState(window, false, selectedItem);
        pressShown = true;
    } else if (!inside && pressShown) {
        ShowState(window, true, selectedItem);
        pressShown = false;
        // A press that left its item no longer opens the items menu.
        StopHoldTimer(window);
    }
}

void OnStylusUp(HWND window, int x, int y)
{
    StopHoldTimer(window);
    if (selectedItem < 0)
        return;
    stylusPoint = POINT{x, y};
    // Kept in a local because the tap can change selectedItem before the redraw below.
    const int index = selectedItem;
    if (Inside(itemTable[index], x, y))
        TapItem(window, index);
    if (!itemTable)
        return;  // the tap ended the program
    // The tap may have loaded another page; the rectangle is that of the item
    // now in the same table entry.
    pressShown = false;
    // The new page may have fewer items: with index 20 and 12 items now loaded, there is nothing
    // to redraw.
    if (index < itemCount)
        InvalidateRect(window, &itemTable[index].rect, FALSE);
    selectedItem = -1;
    UpdateWindow(window);
}

void PrepareItemsMenu(const PageItem& item)
{
    const PageItem& clipboard = itemTable[kClipboardItem];
    const bool shared = item.type == SharedLink;
    EnableMenuItem(itemsMenu, ID_ITEM_COPY, MF_BYCOMMAND | (item.kind != KindEmpty ? MF_ENABLED : MF_GRAYED));
    // The clipboard item keeps the kind of its content in param1. A shared link takes no folder,
    // neither by pasting nor by assigning one.
    bool canPaste = clipboard.target[0] != 0 && !(shared && clipboard.param1 == KindFolder);
    EnableMenuItem(itemsMenu, ID_ITEM_PASTE, MF_BYCOMMAND | (canPaste ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(itemsMenu, ID_ITEM_ASSIGN_FOLDER, MF_BYCOMMAND | (shared ? MF_GRAYED : MF_ENABLED));
}

void OnHoldTimer(HWND window)
{
    // A WM_TIMER already queued can still arrive after KillTimer; the zeroed holdTimer makes it
    // harmless.
    if (!holdTimer)
        return;
    // A Windows timer repeats until killed, so it is stopped before the menu opens.
    StopHoldTimer(window);
    if (selectedItem < 0)
        return;
    const PageItem& item = itemTable[selectedItem];
    if ((item.type != Link && item.type != SharedLink) || !HasTextSlots(item))
        return;
    PrepareItemsMenu(item);
    TrackPopupMenuEx(itemsMenu, 0, stylusPoint.x, stylusPoint.y, window, nullptr);
    // However the menu closed (a command, Escape, a tap beside it), the link
    // is drawn released again; a chosen command arrives afterwards and still
    // finds it in selectedItem.
    InvalidateRect(window, &item.rect, FALSE);
    UpdateWindow(window);
}

void TapItem(HWND window, int index)
{
    PageItem& item = itemTable[index];
    // An item without text slots has no target: only the buttons that need
    // none act.
    const bool hasTarget = HasTextSlots(item);
    if (hasTarget && item.kind == KindFile && (item.type == Link || item.type == SharedLink)) {
        FollowLink(window, item);
        return;
    }
    // Tested before the type switch, so any item with text slots and a folder as its kind opens
    // the PIM window, whatever its type.
    if (hasTarget && item.kind == KindFolder) {
        ShowPimWindow(item.target);
        return;
    }
    switch (item.type) {
    case OptionsButton:
        TrackStylusMenu(optionsMenu, TPM_RIGHTALIGN, item.rect.left, item.rect.top, window);
        break;
    case ExitButton:
        // The window is destroyed before this call returns, so item must not be used afterwards;
        // OnStylusUp checks itemTable for the same reason.
        DestroyWindow(window);
        break;
    case CommandButton:
        if (hasTarget)
            CoshExecute(window, item.target, nullptr);
        break;
    case PageButton:
        if (hasTarget) {
            // The second character is read only if the first is not the terminator. The copy also
            // keeps the code independent of the text pool while the page is switched.
            wchar_t code[3] = {item.target[0], item.target[0] ? item.target[1] : L'\0', 0};
            SwitchToPageCode(code);
        }
        break;
    case RunButton:
        // Posted rather than sent, so the command is handled only after OnStylusUp has finished
        // with the item.
        PostMessageW(window, WM_COMMAND, ID_RUN, 0);
        break;
    case PimButton:
        ShowPimWindow(L"&");
        break;
    case CalendarButton:
        RunDialog(window, IDD_DATE, DateDialog, kDateDialogShowsToday, DialogLayout::AsDesigned);
        break;
    default:
        break;
    }
}
