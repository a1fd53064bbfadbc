#include "date_dialog.h"

#include <commctrl.h>

#include "resource.h"
#include "state.h"

namespace {

// The template's 95 x 86 units hold the calendar in the device's own system
// font; a larger font would cut off its last column of days. The calendar and
// the dialog then grow to the calendar's least size, centred again in the work
// area.
void FitCalendar(HWND dialog)
{
    HWND calendar = GetDlgItem(dialog, IDC_DATE_CALENDAR);
    RECT needed = {};
    if (!calendar || !SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&needed)))
        return;
    RECT client;
    GetClientRect(dialog, &client);
    const int width = needed.right - needed.left;
    const int height = needed.bottom - needed.top;
    if (width <= client.right && height <= client.bottom)
        return;
    RECT outer = {0, 0, width > client.right ? width : client.right, height > client.bottom ? height : client.bottom};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    MoveWindow(dialog, area.left + (area.right - area.left - outerWidth) / 2,
               area.top + (area.bottom - area.top - outerHeight) / 2, outerWidth, outerHeight, FALSE);
    GetClientRect(dialog, &client);
    MoveWindow(calendar, 0, 0, client.right, client.bottom, FALSE);
}

void DateDialog_OnInit(HWND dialog, LPARAM mode)
{
    FitCalendar(dialog);
    SetWindowLongPtrW(dialog, DWLP_USER, mode);
    SYSTEMTIME shown;
    if (mode == kDateDialogEditsPimDate)
        shown = pimDate;
    else
        GetLocalTime(&shown);
    SendDlgItemMessageW(dialog, IDC_DATE_CALENDAR, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
}

// A day was tapped: in mode 0 it becomes the PIM window's day, at the time of
// day of now; every mode ends there.
void DateDialog_OnSelect(HWND dialog)
{
    if (GetWindowLongPtrW(dialog, DWLP_USER) == kDateDialogEditsPimDate) {
        SYSTEMTIME chosen = {};
        if (SendDlgItemMessageW(dialog, IDC_DATE_CALENDAR, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&chosen))) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            pimDate = chosen;
            pimDate.wHour = now.wHour;
            pimDate.wMinute = now.wMinute;
            pimDate.wSecond = now.wSecond;
        }
    }
    EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK DateDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        DateDialog_OnInit(dialog, lParam);
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(MCN_SELECT))
            DateDialog_OnSelect(dialog);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
