// The device's own message box (DeviceMessageBox). The desktop's MessageBoxW
// lays itself out for a desktop: as wide as its longest line (300 pixels and
// more), placed at negative x on the device's 240-pixel screen, with a path
// or a long name never wrapped. This one keeps MessageBoxW's contract for
// what the programs pass and read back, and keeps to the device's screen:
//
// - Types: MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO,
//   MB_RETRYCANCEL, MB_CANCELTRYCONTINUE; any other returns 0 without a box.
//   The result is the id of the button pressed (IDOK, IDYES ...), 0 when no
//   box could be shown (also for an owner that is not a window).
// - Icons: MB_ICONERROR (MB_ICONHAND, MB_ICONSTOP), MB_ICONWARNING
//   (MB_ICONEXCLAMATION), MB_ICONQUESTION, MB_ICONINFORMATION (MB_ICONASTERISK),
//   the system's own (LoadIcon IDI_*), with the system's sound of each.
// - MB_DEFBUTTON1..4 chooses the button that has the focus and that Return
//   presses (the first when there is no such button).
// - Escape and the close box give IDCANCEL where there is a Cancel button, IDOK
//   on a box with OK alone, and nothing on the others (their close box is
//   greyed), as on MessageBoxW.
// - The owner is disabled while the box shows; MB_TASKMODAL without an owner
//   disables the calling thread's top-level windows instead. MB_TOPMOST (and
//   MB_SYSTEMMODAL) keep the box above other windows, MB_SETFOREGROUND brings
//   it to the foreground. Other flags are ignored.
// - Layout: the text wrapped within the screen (a word too long for a line is
//   broken where it must be, "&" is shown as it is), the box as wide as the
//   text, the buttons and the caption need but never wider than the screen,
//   as high as the text needs but never higher than the work area; a text too
//   long for that is cut with an ellipsis before its last line, which stays
//   whole (see CutToFit). The box is centred on the work area.
//
// It is a real modal dialog of class "#32770" built from a template in
// memory, with the standard button ids and the text in a static control, so
// that whatever finds a message box by its caption and presses its buttons
// finds this one alike.
#include "message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device.h"
#include "memory_template.h"
#include "scoped_win.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

struct Box {
    std::wstring text;
    std::wstring caption;
    std::vector<int> buttons;  // ids, left to right
    size_t defaultButton = 0;  // into buttons
    int escapeAnswer = 0;      // what Escape and the close box give; 0: nothing
    LPCWSTR icon = nullptr;    // IDI_*, or null
    bool topmost = false;
    bool foreground = false;
};

// The buttons of each MB_TYPEMASK value, as MessageBoxW has them.
bool ButtonsOf(UINT type, std::vector<int>* buttons)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        *buttons = {IDOK};
        return true;
    case MB_OKCANCEL:
        *buttons = {IDOK, IDCANCEL};
        return true;
    case MB_ABORTRETRYIGNORE:
        *buttons = {IDABORT, IDRETRY, IDIGNORE};
        return true;
    case MB_YESNOCANCEL:
        *buttons = {IDYES, IDNO, IDCANCEL};
        return true;
    case MB_YESNO:
        *buttons = {IDYES, IDNO};
        return true;
    case MB_RETRYCANCEL:
        *buttons = {IDRETRY, IDCANCEL};
        return true;
    case MB_CANCELTRYCONTINUE:
        *buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
        return true;
    }
    return false;
}

LPCWSTR IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    }
    return nullptr;
}

// ---------------------------------------------------------------- the template

// Every control is placed in pixels at WM_INITDIALOG, once the text has been
// measured.
MemoryDialogTemplate BuildTemplate(const Box& box)
{
    MemoryDialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME,
                           box.topmost ? WS_EX_TOPMOST : 0, 160, 80, L"Tahoma", 8);
    if (box.icon)
        t.Add(msgbox::kIconId, kTemplateStaticClass, SS_ICON, L"");
    t.Add(msgbox::kTextId, kTemplateStaticClass, SS_LEFT | SS_EDITCONTROL | SS_NOPREFIX, L"");
    for (size_t i = 0; i < box.buttons.size(); ++i)
        t.Add(box.buttons[i], kTemplateButtonClass,
              (i == box.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0),
              msgbox::ButtonText(box.buttons[i]));
    return t;
}

// ---------------------------------------------------------------- measuring

// Measures texts in one font; the font stays selected while it lives.
class Measure {
public:
    Measure(HWND window, HFONT font) : dc_(window), selected_(dc_.get(), dc_.valid() ? font : nullptr) {}

    // The size of text wrapped within width.
    SIZE Wrapped(const std::wstring& text, int width) const
    {
        RECT r = {0, 0, width, 0};
        if (dc_.valid())  // an empty text still takes a line, as the static draws it
            DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | msgbox::kTextFormat);
        return {r.right, r.bottom};
    }

    // The width of one line.
    int Line(const std::wstring& text) const
    {
        SIZE size = {};
        if (dc_.valid() && !text.empty())
            GetTextExtentPoint32W(dc_.get(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    ScopedWindowDc dc_;
    ScopedSelect selected_;
};

// A text too high for the box, cut: as much of its start as fits, an ellipsis,
// then its last line whole, since that is where a message asks its question
// ("... Do you want to make the changes permanent anyway?"). When the last line
// alone leaves no room, the whole text is cut at its end instead.
std::wstring CutToFit(const Measure& measure, const std::wstring& text, int width, int height)
{
    auto cutWith = [&](const std::wstring& start, const std::wstring& end) {
        auto cut = [&](size_t length) {
            std::wstring part = start.substr(0, length);
            if (!part.empty() && IS_HIGH_SURROGATE(part.back()))
                part.pop_back();
            part.erase(part.find_last_not_of(L" \t\r\n") + 1);
            return part + msgbox::kEllipsis + end;
        };
        size_t fits = 0, fails = start.size();  // cut(fits) is taken to fit, cut(fails) not to
        while (fails - fits > 1) {
            const size_t middle = fits + (fails - fits) / 2;
            if (measure.Wrapped(cut(middle), width).cy <= height)
                fits = middle;
            else
                fails = middle;
        }
        return cut(fits);
    };
    const size_t lastBreak = text.find_last_of(L'\n');
    if (lastBreak != std::wstring::npos && lastBreak > 0) {
        const std::wstring end = text.substr(lastBreak);
        if (measure.Wrapped(std::wstring(msgbox::kEllipsis) + end, width).cy <= height)
            return cutWith(text.substr(0, lastBreak), end);
    }
    return cutWith(text, std::wstring());
}

// The width the caption needs: its text in the caption font, the close box
// and some room on either side.
int CaptionWidth(const std::wstring& caption)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return 0;
    const ScopedFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
    int width = 0;
    {
        Measure measure(nullptr, font.get());
        width = measure.Line(caption);
    }
    return width + GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXFIXEDFRAME) + 2 * msgbox::kMargin;
}

// ---------------------------------------------------------------- the box

void Place(HWND dialog, int id, int x, int y, int width, int height)
{
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnInitDialog(HWND dialog, Box& box)
{
    using namespace msgbox;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&box));
    SetWindowTextW(dialog, box.caption.c_str());
    if (box.escapeAnswer == 0)
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;

    const int iconSize = box.icon ? GetSystemMetrics(SM_CXICON) : 0;
    const int textLeft = kMargin + (box.icon ? iconSize + kMargin : 0);
    const int buttonCount = static_cast<int>(box.buttons.size());
    const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    const int widest = kScreenWidth - frameWidth;  // the client area at the screen's width

    const Measure measure(dialog, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    const SIZE natural = measure.Wrapped(box.text, widest - textLeft - kMargin);
    int clientWidth = std::max({textLeft + static_cast<int>(natural.cx) + kMargin, buttonsWidth + 2 * kMargin,
                                CaptionWidth(box.caption) - frameWidth});
    clientWidth = std::min(clientWidth, widest);
    const int textWidth = clientWidth - textLeft - kMargin;

    const int tallestText = kWorkAreaHeight - frameHeight - 3 * kMargin - kButtonHeight;
    std::wstring shown = box.text;
    int textHeight = measure.Wrapped(shown, textWidth).cy;
    if (textHeight > tallestText) {
        shown = CutToFit(measure, box.text, textWidth, tallestText);
        textHeight = measure.Wrapped(shown, textWidth).cy;
    }
    SetDlgItemTextW(dialog, kTextId, shown.c_str());

    const int bodyHeight = std::max(textHeight, iconSize);
    const int buttonsTop = kMargin + bodyHeight + kMargin;
    const int clientHeight = buttonsTop + kButtonHeight + kMargin;
    if (box.icon) {
        SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, box.icon)), 0);
        Place(dialog, kIconId, kMargin, kMargin, iconSize, iconSize);
    }
    Place(dialog, kTextId, textLeft, kMargin + (bodyHeight - textHeight) / 2, textWidth, textHeight);
    int x = (clientWidth - buttonsWidth) / 2;
    for (int id : box.buttons) {
        Place(dialog, id, x, buttonsTop, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonGap;
    }

    const int width = clientWidth + frameWidth, height = clientHeight + frameHeight;
    SetWindowPos(dialog, box.topmost ? HWND_TOPMOST : HWND_TOP, (kScreenWidth - width) / 2,
                 (kWorkAreaHeight - height) / 2, width, height, SWP_NOACTIVATE);

    const int defaultId = box.buttons[box.defaultButton];
    SendMessageW(dialog, DM_SETDEFID, defaultId, 0);
    SetFocus(GetDlgItem(dialog, defaultId));
    if (box.foreground)
        SetForegroundWindow(dialog);
}

void OnCommand(HWND dialog, const Box& box, int id)
{
    // Escape, and the close box through DefDlgProc, arrive as IDCANCEL whether
    // the box has a Cancel button or not.
    if (id == IDCANCEL) {
        if (box.escapeAnswer)
            EndDialog(dialog, box.escapeAnswer);
        return;
    }
    if (std::find(box.buttons.begin(), box.buttons.end(), id) != box.buttons.end())
        EndDialog(dialog, id);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInitDialog(dialog, *reinterpret_cast<Box*>(lParam));
        return FALSE;  // the focus is set
    }
    const Box* box = reinterpret_cast<const Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!box)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        OnCommand(dialog, *box, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        OnCommand(dialog, *box, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// MB_TASKMODAL without an owner: the thread's enabled top-level windows are
// disabled while the box shows.
BOOL CALLBACK CollectEnabled(HWND window, LPARAM list)
{
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

const wchar_t* msgbox::ButtonText(int id)
{
    switch (id) {
    case IDOK:
        return L"OK";
    case IDCANCEL:
        return L"Cancel";
    case IDABORT:
        return L"&Abort";
    case IDRETRY:
        return L"&Retry";
    case IDIGNORE:
        return L"&Ignore";
    case IDYES:
        return L"&Yes";
    case IDNO:
        return L"&No";
    case IDTRYAGAIN:
        return L"&Try Again";
    case IDCONTINUE:
        return L"&Continue";
    }
    return L"";
}

int DeviceMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    Box box;
    if (!ButtonsOf(type, &box.buttons) || (owner && !IsWindow(owner)))
        return 0;
    box.text = text ? text : L"";
    box.caption = caption ? caption : L"Error";
    const size_t chosen = (type & MB_DEFMASK) >> 8;
    box.defaultButton = chosen < box.buttons.size() ? chosen : 0;
    const bool hasCancel = std::find(box.buttons.begin(), box.buttons.end(), IDCANCEL) != box.buttons.end();
    box.escapeAnswer = hasCancel ? IDCANCEL : (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
    box.icon = IconOf(type);
    box.topmost = (type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0;
    box.foreground = (type & MB_SETFOREGROUND) != 0;

    std::vector<HWND> disabled;
    if (!owner && (type & MB_MODEMASK) == MB_TASKMODAL) {
        EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
        for (HWND window : disabled)
            EnableWindow(window, FALSE);
    }
    if (box.icon)
        MessageBeep(type & MB_ICONMASK);
    const MemoryDialogTemplate boxTemplate = BuildTemplate(box);
    const INT_PTR answer = DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(&__ImageBase), boxTemplate.Get(),
                                                   owner, BoxProc, reinterpret_cast<LPARAM>(&box));
    for (HWND window : disabled)
        EnableWindow(window, TRUE);
    return answer > 0 ? static_cast<int>(answer) : 0;
}
