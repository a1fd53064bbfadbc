/*
 * Recognises a message box by its controls and measures whether it fits the screen. TextControl
 * finds the static that holds the message, and the recognition, the reading of the text and the
 * last step of the fit check all depend on it. Nothing is kept between calls: each one reads the
 * live window again, so the box must stay open meanwhile.
 */
#include "message_box_check.h"

#include <vector>

#include "device.h"
#include "message_box.h"

namespace boxcheck {

namespace {

// Wine's own message box keeps its text in static 100.
constexpr int kWineTextId = 100;

HWND TextControl(HWND box)
{
    for (int id : {msgbox::kTextId, kWineTextId}) {
        HWND text = GetDlgItem(box, id);
        wchar_t className[16] = {};
        // The id alone is not enough, as another dialog may give it to a control of another class.
        // A class name cut to 15 characters still cannot equal "Static".
        if (text && GetClassNameW(text, className, ARRAYSIZE(className)) && _wcsicmp(className, L"Static") == 0)
            return text;
    }
    return nullptr;
}

std::wstring Describe(const RECT& r)
{
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" .. " + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}

std::string Narrow(const std::wstring& text)
{
    return testing::PrintToString(text);
}

// Shared edges count as inside: a right edge of 240 fits a width of 240, 241 does not.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

}  // namespace

bool IsMessageBox(HWND dialog)
{
    if (!TextControl(dialog))
        return false;
    std::vector<HWND> children;
    // This also reaches the children of child windows, so a nested control can rule the dialog out
    // too.
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, ARRAYSIZE(className));
        if (_wcsicmp(className, L"Static") == 0)
            continue;
        const int id = GetDlgCtrlID(child);
        // The button kind is a value in the low style bits, not a flag, so it is masked out and
        // compared whole; a check box or group box fails here.
        const LONG kind = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        const bool answer = _wcsicmp(className, L"Button") == 0 && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) &&
                            id >= IDOK && id <= IDCONTINUE;
        if (!answer)
            return false;
    }
    return true;
}

std::wstring TextOf(HWND box)
{
    HWND text = TextControl(box);
    if (!text)
        return std::wstring();
    const int length = GetWindowTextLengthW(text);
    std::wstring value(static_cast<size_t>(length) + 1, L'\0');
    // Cuts off the terminator, and leaves an empty string if nothing was copied.
    value.resize(static_cast<size_t>(GetWindowTextW(text, &value[0], length + 1)));
    return value;
}

testing::AssertionResult FitsTheScreen(HWND box)
{
    RECT window;
    if (!GetWindowRect(box, &window))
        return testing::AssertionFailure() << "no such window";
    const RECT workArea = {0, 0, kScreenWidth, kWorkAreaHeight};
    if (!Inside(window, workArea))
        return testing::AssertionFailure() << "the box lies at " << Narrow(Describe(window))
                                           << ", outside the work area 0,0 .. 240,294";
    RECT client;
    GetClientRect(box, &client);
    // Turns both corners into screen coordinates, the ones GetWindowRect gives for the controls
    // below.
    MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::vector<HWND> children;
    EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        RECT r;
        GetWindowRect(child, &r);
        if (IsWindowVisible(child) && !Inside(r, client))
            return testing::AssertionFailure() << "control " << GetDlgCtrlID(child) << " lies at "
                                               << Narrow(Describe(r)) << ", outside the box's client area "
                                               << Narrow(Describe(client));
    }

    HWND text = TextControl(box);
    if (!text)
        return testing::AssertionFailure() << "the box has no text";
    RECT area;
    GetClientRect(text, &area);
    const std::wstring shown = TextOf(box);
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    // Starts at the static's width; DT_CALCRECT draws nothing and writes the needed size back. A
    // text needing 200 x 64 in a static of 200 x 48 fails by its height.
    RECT needed = {0, 0, area.right, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed, DT_CALCRECT | msgbox::kTextFormat);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    if (needed.right > area.right || needed.bottom > area.bottom)
        return testing::AssertionFailure() << "the text needs " << needed.right << " x " << needed.bottom
                                           << " pixels, its static is " << area.right << " x " << area.bottom
                                           << ": \"" << Narrow(shown) << "\"";
    return testing::AssertionSuccess();
}

}  // namespace boxcheck
