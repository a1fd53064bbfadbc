// Runs a dialog modally on the test's own thread and works it from a thread
// timer once it shows: the script runs inside the dialog's modal loop, so it
// sends the dialog's messages directly. Message boxes and other dialogs that
// open over it are found by the same timer (also inside their own modal
// loops), recorded and answered. Nothing waits a fixed time: the timer looks
// for the windows, and a 30 s limit ends every dialog of the thread so that a
// test fails instead of hanging.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "utility_frame.h"

namespace dialogscript {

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

// Runs dialog.DoModal(); script(window) runs once the dialog shows. If the
// script leaves the dialog open, it is cancelled. Returns DoModal's result.
INT_PTR RunScripted(Dialog& dialog, Session& session, const std::function<void(HWND)>& script);

// Sends a click on button id (BM_CLICK), handled before this returns.
void Click(HWND dialog, int id);
// Selects row in a list box and tells the dialog, as a tap does.
void SelectRow(HWND dialog, int listId, int row);
void DoubleClickRow(HWND dialog, int listId, int row);
void SelectCombo(HWND dialog, int comboId, int item);

std::vector<std::wstring> ListRows(HWND dialog, int listId);
std::wstring WindowText(HWND window);
int FindRow(HWND dialog, int listId, const std::wstring& text);

}  // namespace dialogscript
