// Drives the device's file picker from a second thread while the test's own
// thread runs it: finds its window, reads its list and fields, and works its
// controls as a user would (posted clicks and keys, so that a message box the
// picker opens never blocks the driver).
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "modal_driver.h"

namespace pickertest {

// Runs pick(request) on this thread; meanwhile drive runs on a second thread
// with the picker's window (a dialog of this thread with the caption given).
// If the window does not show, or is still open after drive, the test fails and
// every dialog of this thread is cancelled, so that the test never hangs.
BOOL RunPicker(const std::function<BOOL(OPENFILENAMEW*)>& pick, OPENFILENAMEW* request,
               const std::wstring& caption, const std::function<void(HWND picker)>& drive);

struct ListEntry {
    std::wstring name;
    int image;
    bool operator==(const ListEntry& other) const { return name == other.name && image == other.image; }
};

std::vector<ListEntry> ListEntries(HWND picker);
// The same of any list view: each entry's text and image.
std::vector<ListEntry> ListViewEntries(HWND list);
// Index of the entry named so, or -1.
int IndexOf(HWND picker, const std::wstring& name);
// Name of the selected entry ("" when none).
std::wstring SelectedName(HWND picker);
std::wstring ControlText(HWND picker, int id);
// The folder the picker shows (the folder drop-down's current entry) and what
// the drop-down lists.
std::wstring FolderShown(HWND picker);
std::vector<std::wstring> FolderChoices(HWND picker);

void SetName(HWND picker, const std::wstring& text);
// Chooses entry index of a drop-down (folder or type) as the user does.
void ChooseInCombo(HWND picker, int comboId, int index);
void SelectEntry(HWND picker, int index);
void DoubleClickEntry(HWND picker, int index);
// Focuses the list, selects the entry and presses Enter.
void EnterOnEntry(HWND picker, int index);
void PressKeyInList(HWND picker, UINT key);
void ClickButton(HWND picker, int id);

// Waits for the message that the picker opens over itself; null if none shows
// in time. Its text, and a click on its OK button.
HWND WaitForMessageBox(HWND picker);
std::wstring MessageBoxText(HWND box);
void DismissMessageBox(HWND box);

// Popup menus shown by TrackPopupMenuEx: the visible popup window of thread
// that shows menu, or null (other programs on the same screen may show
// popups of their own meanwhile); the position of menu's highlighted entry,
// -1 when none is.
HWND PopupShowing(DWORD thread, HMENU menu);
int HighlightedPosition(HMENU menu);

}  // namespace pickertest
