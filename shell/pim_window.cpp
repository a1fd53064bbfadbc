#include "pim_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "date_dialog.h"
#include "device.h"
#include "dialogs.h"
#include "file_ops.h"
#include "folder_view.h"
#include "list_lines.h"
#include "paint.h"
#include "pim_images.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "resource.h"
#include "scoped_win.h"
#include "start_menu.h"
#include "text.h"

namespace {

// The list view's own procedure, kept while PimListProc stands in front of it.
WNDPROC listOwnProc;

// Set while the start-menu folder is the one shown.
bool startMenuMark;

// Appends lines to the end of pimList.
void AppendLines(const std::vector<PimLine>& lines)
{
    int position = ListLineCount(pimList);
    for (const PimLine& line : lines)
        InsertListLine(pimList, position++, line.text, line.icon, static_cast<LPARAM>(line.recordId));
}

void StopHoldTimer(HWND window)
{
    if (pimHoldTimer) {
        KillTimer(window, pimHoldTimer);
        pimHoldTimer = 0;
    }
}

void ApplyListColours()
{
    SendMessageW(pimList, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(pimFillColour));
    SendMessageW(pimList, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(pimFillColour));
    SendMessageW(pimList, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(textColour));
}

RECT HomeRect()
{
    const int* home = skin.header.pimHome;
    return RECT{home[0], home[1], home[2], home[3]};
}

// How far below the window's top edge its title strip ends: the frame above
// the client area and the strip's own height.
int StripBottomBelowTop(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    return client.y - frame.top + kPimTitleHeight;
}

// The place moved, at its size, the least distance that puts the whole title
// strip on the page: the window's left and right edges, its top edge and the
// strip's bottom inside the 240 x 294 page. A window wider than the page is
// narrowed to it, so that its close button stays in reach too.
RECT StripOnPage(RECT place, int stripBottom)
{
    if (place.right - place.left > kScreenWidth)
        place.right = place.left + kScreenWidth;
    int dx = 0;
    int dy = 0;
    if (place.right > kScreenWidth)
        dx = kScreenWidth - place.right;
    if (place.left + dx < 0)
        dx = -place.left;
    if (place.top + stripBottom > kWorkAreaHeight)
        dy = kWorkAreaHeight - stripBottom - place.top;
    if (place.top + dy < 0)
        dy = -place.top;
    OffsetRect(&place, dx, dy);
    return place;
}

void PimWindow_OnCreate(HWND window)
{
    GetLocalTime(&pimDate);
    InitFolderView();
    pimRect = HomeRect();

    pimList = CreateWindowExW(0, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                  LVS_SHAREIMAGELISTS | LVS_NOCOLUMNHEADER,
                              0, 0, 20, 20, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPimListId)),
                              shellInstance, nullptr);
    if (pimList) {
        SendMessageW(pimList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(pimIcons));
        ApplyListColours();
        SendMessageW(pimList, WM_SETFONT, reinterpret_cast<WPARAM>(smallFontHandle), TRUE);
        SendMessageW(pimList, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(-1), 240);
    }
    CreateWindowExW(0, L"BUTTON", L"5", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 20, 20, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPimCloseId)), shellInstance, nullptr);
    pimMenu = GetSubMenu(shellMenu, 0);
    fileMenu = GetSubMenu(shellMenu, 1);
    if (pimList)
        listOwnProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(pimList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PimListProc)));
}

void PimWindow_OnDestroy()
{
    if (pimList && listOwnProc)
        SetWindowLongPtrW(pimList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listOwnProc));
    listOwnProc = nullptr;
    pimList = nullptr;
    EndFolderView();
    PostQuitMessage(0);
}

void DrawTitle(HDC dc, RECT area, COLORREF colour)
{
    SetTextColor(dc, colour);
    DrawTextW(dc, pimTitle, -1, &area, DT_SINGLELINE | DT_VCENTER);
}

void PimWindow_OnPaint(HWND window)
{
    ScopedPaint paint(window);
    PaintPimTitle(paint.get());
}

BOOL PimWindow_OnDrawItem(const DRAWITEMSTRUCT& item)
{
    DrawPimCloseButton(item);
    return TRUE;
}

POINT ScreenPoint(HWND window, LPARAM lParam)
{
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &point);
    return point;
}

void PimWindow_OnStylusDown(HWND window, LPARAM lParam)
{
    pressPoint = ScreenPoint(window, lParam);
    SetCapture(window);
    pimDragged = false;
    pimHoldTimer = SetTimer(window, kPimTitleTimerId, kPimHoldMilliseconds, nullptr);
}

void PimWindow_OnStylusMove(HWND window, WPARAM keys, LPARAM lParam)
{
    // The device reports moves only while the stylus is down; a mouse passing
    // over the strip does not drag it.
    if (!(keys & MK_LBUTTON))
        return;
    const POINT point = ScreenPoint(window, lParam);
    const int dx = static_cast<int16_t>(point.x - pressPoint.x);
    const int dy = static_cast<int16_t>(point.y - pressPoint.y);
    if (abs(dx) + abs(dy) < kPimDragThreshold)
        return;
    StopHoldTimer(window);
    const RECT before = pimRect;
    RECT moved = pimRect;
    OffsetRect(&moved, dx, dy);
    // The strip never leaves the page, where the stylus could not reach it
    // again; the window goes as far as it can.
    pimRect = StripOnPage(moved, StripBottomBelowTop(window));
    pimDragged = true;
    pressPoint = point;
    if (EqualRect(&before, &pimRect))
        return;
    MoveWindow(window, pimRect.left, pimRect.top, pimRect.right - pimRect.left, pimRect.bottom - pimRect.top, FALSE);
    // The move itself draws nothing: the page where the window was and the
    // window where it is now are drawn again, page first, so that no stale
    // picture of the window stays behind.
    RECT stale;
    UnionRect(&stale, &before, &pimRect);
    RedrawWindow(GetParent(window), &stale, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void PimWindow_OnStylusUp(HWND window)
{
    StopHoldTimer(window);
    ReleaseCapture();
    if (pimDragged)
        return;
    if (pimMode) {
        RunDialog(window, IDD_DATE, DateDialog, kDateDialogEditsPimDate, DialogLayout::AsDesigned);
        ShowPimWindow(L"&");
        return;
    }
    if (!pathMenu)
        return;
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(pathMenu, TPM_RETURNCMD, pressPoint.x, pressPoint.y, window, nullptr));
    if (command)
        OnPathMenu(command);
}

// The list entry under the point where the stylus went down on the list, -1
// for none. A press decides by where it was made, never by the list's
// selection, which an earlier press left and a press beside the entries keeps.
int EntryAtPress()
{
    LVHITTESTINFO hit = {};
    hit.pt = pressPoint;
    return static_cast<int>(SendMessageW(pimList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void PimWindow_OnTimer(HWND window, UINT_PTR id)
{
    StopHoldTimer(window);
    // A window timer repeats: one whose id a newer press replaced in pimHoldTimer
    // is stopped here too.
    KillTimer(window, id);
    if (id == kPimTitleTimerId)
        TrackPopupMenuEx(pimMenu, TPM_LEFTBUTTON, pressPoint.x, pressPoint.y, window, nullptr);
    // A hold on the list does nothing in the day view; in the folder view it
    // opens the file popup for the entry held, or for none beside them.
    if (id == kPimListTimerId && !pimMode)
        FileMenu(EntryAtPress());
}

void PimWindow_OnListNotify(HWND window, const NMHDR& header)
{
    if (header.idFrom != static_cast<UINT_PTR>(kPimListId) || header.code != static_cast<UINT>(NM_CLICK))
        return;
    if (!pimHoldTimer)
        return;  // the end of a long press, not a tap
    StopHoldTimer(window);
    if (pimMode)
        return;  // a tap in the day view does nothing more
    const int index = EntryAtPress();
    if (index >= 0)
        OpenEntry(index);
    else
        FileMenu(-1);
}

void ResizePimWindow(HWND window, const RECT& place)
{
    ShowWindow(window, SW_HIDE);
    pimRect = place;
    LayoutPimWindow();
    ShowWindow(window, SW_SHOW);
}

void PimWindow_OnCommand(HWND window, int command)
{
    switch (command) {
    case kPimCloseId:
        ShowWindow(window, SW_HIDE);
        if (StartMenuMarkSet())
            StartMenuFolderClosed();
        SetFocus(mainWindow);
        break;
    case ID_PIM_ORIGINAL_SIZE:
        ResizePimWindow(window, HomeRect());
        break;
    case ID_PIM_OTHER_SIZE:
        ResizePimWindow(window, RECT{10, 25, 230, 280});
        break;
    default:
        break;
    }
}

}  // namespace

void PaintPimTitle(HDC dc)
{
    BitBlt(dc, 0, 0, 240, kPimTitleHeight, skinDC, skin.header.pimTitleX, skin.header.pimTitleY, SRCCOPY);
    SetBkMode(dc, TRANSPARENT);
    ScopedSelect font(dc, smallFontHandle);
    RECT area = {3, 0, pimRect.right - 25, kPimTitleHeight};
    const int shadow = ShadowMode(smallFont);
    if (shadow == 1 || shadow == 2)
        DrawTitle(dc, area, shadow == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    OffsetRect(&area, -1, -1);
    DrawTitle(dc, area, textColour);
}

void DrawPimCloseButton(const DRAWITEMSTRUCT& item)
{
    const int sourceX = (item.itemState & ODS_SELECTED) ? skin.header.closePressedX : skin.header.closeNormalX;
    const RECT& r = item.rcItem;
    BitBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, skinDC, sourceX, skin.header.closeY,
           SRCCOPY);
}

void ListDayAppointments()
{
    std::vector<PimLine> lines;
    const PimReadResult result = DayViewLines(pimDate, lines);
    if (pimList)
        AppendLines(lines);
    TellReadProblems(result);
}

void ListTasks()
{
    std::vector<PimLine> lines;
    const bool read = ReadTaskLines(lines);
    SummariseTasks(lines);
    if (!read || !pimList)
        return;
    InsertListLine(pimList, ListLineCount(pimList), L"   ", kImageBlank, 0);
    AppendLines(lines);
}

void TellReadProblems(const PimReadResult& result)
{
    for (int i = 0; i < result.untoldPatternErrors; ++i)
        DeviceMessageBox(mainWindow, L"BLOB ERROR", L"Velk Menu", MB_OK);
}

void ReadAppointmentSummary() { TellReadProblems(BuildAppointmentSummary(LocalNow())); }

bool ShowPimWindow(const wchar_t* path)
{
    if (!pimWindow || !pimList || !path)
        return false;
    const bool dayView = path[0] == L'&';
    if (!dayView && !FolderPathFits(path))
        return false;
    SendMessageW(pimList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(pimList, LVM_DELETEALLITEMS, 0, 0);
    if (dayView) {
        pimMode = true;
        pimTitle[0] = 0;
        GetDateFormatW(0, 0, &pimDate, L"ddd',' MMM dd',' yyyy", pimTitle, kPimTitleChars);
        ListDayAppointments();
        ListTasks();
    } else {
        FillFolderView(path);
    }
    SendMessageW(pimList, WM_SETREDRAW, TRUE, 0);
    // A place that leaves the strip off the page (a skin's, or one from
    // before) is brought back, so that the window never shows out of reach.
    const RECT place = StripOnPage(pimRect, StripBottomBelowTop(pimWindow));
    if (!EqualRect(&place, &pimRect)) {
        pimRect = place;
        MoveWindow(pimWindow, pimRect.left, pimRect.top, pimRect.right - pimRect.left, pimRect.bottom - pimRect.top,
                   FALSE);
    }
    ShowWindow(pimWindow, SW_SHOW);
    InvalidateRect(pimWindow, nullptr, FALSE);
    UpdateWindow(pimWindow);
    return true;
}

void LayoutPimWindow()
{
    if (!pimWindow)
        return;
    pimRect = StripOnPage(pimRect, StripBottomBelowTop(pimWindow));
    MoveWindow(pimWindow, pimRect.left, pimRect.top, pimRect.right - pimRect.left, pimRect.bottom - pimRect.top,
               TRUE);
    RECT client;
    GetClientRect(pimWindow, &client);
    const int w = client.right;
    const int h = client.bottom;
    if (pimList)
        MoveWindow(pimList, 0, kPimTitleHeight, w, h - kPimTitleHeight, FALSE);
    if (HWND close = GetDlgItem(pimWindow, kPimCloseId))
        MoveWindow(close, w - 20, 0, 20, 20, FALSE);
    if (pimList)
        ApplyListColours();
}

void OnPathMenu(UINT command)
{
    wchar_t folder[kTargetChars];
    if (PathMenuFolder(command, folder))
        ShowPimWindow(folder);
}

void OpenEntry(int index)
{
    wchar_t folder[kTargetChars];
    if (OpenEntryFolder(index, folder))
        ShowPimWindow(folder);
}

void FileMenu(int index)
{
    wchar_t folder[kTargetChars];
    if (RunFileMenu(index, folder))
        ShowPimWindow(folder);
}

void ShowStartMenuFolder()
{
    wchar_t folder[kTargetChars];
    if (!ProgramSubfolder(L"startmenu", folder))
        return;
    startMenuMark = true;
    ShowPimWindow(folder);
}

void ShowAutostartFolder()
{
    wchar_t folder[kTargetChars];
    if (ProgramSubfolder(L"autostart", folder))
        ShowPimWindow(folder);
}

bool StartMenuMarkSet()
{
    return startMenuMark;
}

void StartMenuFolderClosed()
{
    // Shortcuts added or removed in the start-menu folder reach the start
    // menu when the window that showed it is closed.
    BuildStartMenu();
    startMenuMark = false;
}

LRESULT CALLBACK PimListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        pimHoldTimer = SetTimer(pimWindow, kPimListTimerId, kPimHoldMilliseconds, nullptr);
        pressPoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    }
    if (!listOwnProc)
        return DefWindowProcW(list, message, wParam, lParam);
    return CallWindowProcW(listOwnProc, list, message, wParam, lParam);
}

LRESULT CALLBACK PimWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        PimWindow_OnCreate(window);
        return 0;
    case WM_DESTROY:
        PimWindow_OnDestroy();
        return 0;
    case WM_PAINT:
        PimWindow_OnPaint(window);
        return 0;
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (wParam != static_cast<WPARAM>(kPimCloseId))
            return 0;
        item->itemWidth = 20;
        item->itemHeight = 20;
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(kPimCloseId))
            return PimWindow_OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_LBUTTONDOWN:
        PimWindow_OnStylusDown(window, lParam);
        return 0;
    case WM_MOUSEMOVE:
        PimWindow_OnStylusMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        PimWindow_OnStylusUp(window);
        return 0;
    case WM_TIMER:
        PimWindow_OnTimer(window, wParam);
        return 0;
    case WM_NOTIFY:
        PimWindow_OnListNotify(window, *reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case WM_COMMAND:
        PimWindow_OnCommand(window, LOWORD(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
