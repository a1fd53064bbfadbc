// The device's compact message box (DeviceMessageBox in device.h): the ids of
// its controls and the texts of its buttons, so that tests and the device's
// window tools can find their way around it.
#pragma once
#include <windows.h>

namespace msgbox {

// The text and the icon, at the ids the system's own message box gives them.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;
// The buttons are IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES and IDNO,
// labelled as on the system's own message box.
const wchar_t* ButtonText(int id);

// Between the box's edges and its controls, and between controls.
constexpr int kMargin = 8;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 6;

// What a text too long for the work area ends with, once cut.
constexpr wchar_t kEllipsis[] = L"\x2026";

// How the box's static draws its text: words wrapped within its width, a word
// longer than a line broken where it must be, "&" shown as it is.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX;

}  // namespace msgbox
