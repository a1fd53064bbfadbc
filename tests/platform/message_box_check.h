// Checks that a message box, the device's own or the system's, keeps to the
// device's screen; shared by every test that meets one on its way.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace boxcheck {

// Whether the dialog is a message box: it holds a static at the text id of
// the device's message box (also that of Windows' own) or at that of Wine's
// own, and nothing but statics and the push buttons of the answers.
bool IsMessageBox(HWND dialog);

// The text its static shows.
std::wstring TextOf(HWND box);

// Whether the box lies within the device's work area (0..240 x 0..294), every
// control of it within its client area, and the text's lines within its
// static (measured as the static draws them, in its font and width).
testing::AssertionResult FitsTheScreen(HWND box);

}  // namespace boxcheck
