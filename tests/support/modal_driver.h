// Drives the modal windows (dialogs, message boxes, pickers) that code under
// test opens on the test's own thread, in one of two ways:
//
//  - from a second thread (RunModal, RunDialog, WithDialog): the test's thread
//    runs the modal loop while the driver finds the window and works it as a
//    user would. Actions that open a further modal window are posted, so the
//    driver never waits on a window it has to close itself;
//  - from inside the modal loop (RunScripted): a thread timer finds the
//    dialog once it shows and runs a script there, which sends the dialog's
//    messages directly; message boxes and dialogs that open over it are
//    recorded and answered by the same timer.
//
// Nothing waits a fixed time: every wait polls for its condition, with a
// generous limit after which the test fails and every dialog of the thread is
// ended, so that a test fails instead of hanging.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class Dialog;

namespace modal {

// Generous: the machine may be small and busy.
constexpr DWORD kWaitMs = 30000;

// Polls until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);
// The same, handling this thread's messages meanwhile (timers, posted
// commands, the modal loops they open).
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);

std::wstring TextOf(HWND window);
// The text of the dialog's control id.
std::wstring ItemText(HWND dialog, int id);
// The entries of a combo box, in order.
std::vector<std::wstring> ComboTexts(HWND combo);
std::wstring ClassOf(HWND window);
bool IsDialogWindow(HWND window);

// A visible dialog of the thread with this caption (any caption when empty)
// and, when owner is given, owned by it; or null.
HWND FindDialog(DWORD thread, const std::wstring& caption = std::wstring(), HWND owner = nullptr);
// Every dialog of the thread, visible or not.
std::vector<HWND> ThreadDialogs(DWORD thread);
// A visible window owned by owner (a message box, a picker), waited for; null
// when none shows in time.
HWND WaitForOwned(HWND owner, DWORD timeoutMs = kWaitMs);
// A visible dialog of owner's thread owned by owner, waited for; or null.
HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs = kWaitMs);
// Waits until window has closed.
bool WaitClosed(HWND window, DWORD timeoutMs = kWaitMs);
// Cancels every dialog of the thread until none is left.
void CancelEverything(DWORD thread);

// Runs run() here and drive(window) on a second thread once find() gives a
// window. If it does not show, or is still open once drive returns, the test
// fails (naming what) and every dialog of this thread is cancelled. Returns
// run's result.
INT_PTR RunModal(const std::function<INT_PTR()>& run, const std::function<HWND()>& find,
                 const std::function<void(HWND)>& drive, const char* what);
// RunModal for dialog.DoModal(), the window being the dialog's own.
INT_PTR RunDialog(Dialog& dialog, const std::function<void(HWND dialog)>& drive);
// Runs action on this thread while a second thread watches for a dialog of
// this thread until the action returns: once one shows, drive runs with it
// (a message box is first checked to keep to the screen); a dialog still open
// afterwards is cancelled. Returns whether a dialog showed; none showing is
// not a failure here.
bool WithDialog(const std::function<void()>& action, const std::function<void(HWND)>& drive);

// The text of a message box.
std::wstring MessageText(HWND box);
// WM_COMMAND as a click on button id sends it, handled before this returns.
void Click(HWND dialog, int id);
// The same, posted: for buttons that open a modal window.
void PostClick(HWND dialog, int id);
// Ends a message box or dialog with the answer (IDOK, IDYES, IDNO, IDCANCEL),
// posted; a message box is first checked to keep to the screen.
void Answer(HWND box, int id);

// A window that opened over a scripted dialog.
struct Popup {
    HWND window;
    HWND owner;
    bool ownerEnabled;  // the owner's state while the popup showed
    std::wstring caption;
    std::wstring text;  // a message box's text: its longest static text
};

struct Session {
    // How each popup is answered, in order; IDOK once the list is used up.
    // A handler, when set, is called instead and must end the popup.
    std::deque<int> answers;
    std::function<void(const Popup&)> handler;
    std::vector<Popup> popups;
    bool timedOut = false;
};

// Runs dialog.DoModal(); script(window) runs inside its modal loop once the
// dialog shows. If the script leaves the dialog open, it is cancelled.
// Returns DoModal's result.
INT_PTR RunScripted(Dialog& dialog, Session& session, const std::function<void(HWND)>& script);

}  // namespace modal
