// Runs a utility's dialog in-process on the test's thread while a second thread
// works it as a user would, and finds and answers the message boxes and pickers
// it opens over itself. Actions that open a modal window are posted, so the
// driver never waits on a window it has to close itself.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "utility_frame.h"

namespace utiltest {

// Generous: the machine may be small and busy.
constexpr DWORD kWaitMs = 30000;

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);

// Runs dialog.DoModal() here and drive(window) on a second thread once the
// dialog shows. If it does not show, or is still open once drive returns, the
// test fails and every dialog of this thread is cancelled, so the test never
// hangs. Returns DoModal's result.
INT_PTR RunDialog(Dialog& dialog, const std::function<void(HWND dialog)>& drive);

// A visible window owned by owner (a message box, a picker), waited for; null
// when none shows in time.
HWND WaitForOwned(HWND owner, DWORD timeoutMs = kWaitMs);

std::wstring TextOf(HWND window);
std::wstring ItemText(HWND dialog, int id);
std::wstring CaptionOf(HWND window);
// The text of a message box.
std::wstring MessageText(HWND box);

// WM_COMMAND as a click on button id sends it, handled before this returns.
void Click(HWND dialog, int id);
// The same, posted: for buttons that open a modal window.
void PostClick(HWND dialog, int id);
// Ends a message box or dialog with the answer (IDOK, IDYES, IDNO, IDCANCEL).
void Answer(HWND box, int id);

// Waits until window has closed.
bool WaitClosed(HWND window);

}  // namespace utiltest
