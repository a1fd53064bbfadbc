/*
 * Draws an OK button into a dialog's caption and turns a tap on it into the accept command. Handle
 * is the entry: it redraws the box after the system paints the caption, starts tracking when the
 * button goes down inside the box, and posts IDOK if it comes up there. Place computes the
 * rectangle anew for both drawing and hit testing, so the two agree after the window is moved or
 * resized. tracking_ and pressed_ carry the tap from one message to the next.
 */
#include "caption_ok_box.h"

#include "scoped_win.h"

namespace {

const wchar_t kText[] = L"OK";

// The caption's font, as the system draws the caption's title.
HFONT CreateCaptionFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfCaptionFont);
}

int TextWidth(HDC dc, HFONT font)
{
    const ScopedSelect selected(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, kText, ARRAYSIZE(kText) - 1, &size);
    return size.cx;
}

}  // namespace

bool CaptionOkBox::Wanted(HWND dialog)
{
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be compared; a nonzero test
    // would also accept a window with just a border.
    return (style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && !GetDlgItem(dialog, IDOK);
}

RECT CaptionOkBox::Place(HWND dialog)
{
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    int frameX = 0, frameY = 0;
    // The thick frame is tested first: WS_CAPTION contains WS_DLGFRAME, so a sizable dialog would
    // otherwise be measured with the fixed frame's width.
    if (style & WS_THICKFRAME) {
        frameX = GetSystemMetrics(SM_CXFRAME);
        frameY = GetSystemMetrics(SM_CYFRAME);
    } else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
        frameX = GetSystemMetrics(SM_CXDLGFRAME);
        frameY = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (style & WS_BORDER) {
        frameX = GetSystemMetrics(SM_CXBORDER);
        frameY = GetSystemMetrics(SM_CYBORDER);
    }
    RECT window = {};
    GetWindowRect(dialog, &window);
    // The close box: a caption button two pixels in from the caption's top
    // right corner.
    const int buttonWidth = GetSystemMetrics(SM_CXSIZE);
    const int closeLeft = window.right - window.left - frameX - 2 - buttonWidth;

    int width = buttonWidth;
    const ScopedWindowDc dc(dialog, GetWindowDC(dialog));
    if (dc.valid()) {
        const ScopedFont font(CreateCaptionFont());
        const int needed = TextWidth(dc.get(), font.get()) + 8;
        if (needed > width)
            width = needed;
    }
    RECT box;
    // With a window 244 wide, a frame of 3, a button of 18 and a text of 20, closeLeft is 221 and
    // the box runs from 191 to 219.
    box.right = closeLeft - 2;
    box.left = box.right - width;
    box.top = frameY + 2;
    box.bottom = box.top + GetSystemMetrics(SM_CYSIZE) - 2;
    return box;
}

void CaptionOkBox::Draw(HWND dialog) const
{
    const ScopedWindowDc windowDc(dialog, GetWindowDC(dialog));
    if (!windowDc.valid())
        return;
    const HDC dc = windowDc.get();
    RECT box = Place(dialog);
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0));
    const ScopedFont font(CreateCaptionFont());
    const ScopedSelect selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Moved after the frame is drawn, so the text alone shifts with the pressed look.
    if (pressed_)
        OffsetRect(&box, 1, 1);
    DrawTextW(dc, kText, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool CaptionOkBox::Inside(HWND dialog, POINT screen) const
{
    RECT window = {};
    GetWindowRect(dialog, &window);
    RECT box = Place(dialog);
    OffsetRect(&box, window.left, window.top);
    return PtInRect(&box, screen) != FALSE;
}

bool CaptionOkBox::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        // The system draws the caption, then the box goes over it.
        *result = DefWindowProcW(dialog, message, wParam, lParam);
        Draw(dialog);
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // Screen coordinates, signed: a point left of the primary screen gives 0xFFFE for -2,
        // which LOWORD alone would read as 65534.
        const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (!Inside(dialog, at))
            return false;
        // Followed here, not by the system, which would start moving the
        // dialog by its caption.
        tracking_ = pressed_ = true;
        SetCapture(dialog);
        Draw(dialog);
        *result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!tracking_)
            return false;
        // Client coordinates here, unlike in the button-down case; the caption lies above the
        // client area, so y is negative over the box.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(dialog, &at);
        const bool over = Inside(dialog, at);
        if (message == WM_MOUSEMOVE) {
            if (over != pressed_) {
                pressed_ = over;
                Draw(dialog);
            }
        } else {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case then
            // finds no tracking and does nothing.
            tracking_ = pressed_ = false;
            ReleaseCapture();
            Draw(dialog);
            if (over)
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        *result = 0;
        return true;
    }
    // Capture lost in the middle of a tap ends it without a command.
    case WM_CAPTURECHANGED:
        if (tracking_) {
            tracking_ = pressed_ = false;
            Draw(dialog);
        }
        return false;
    }
    return false;
}
