// The controls of a dialog that a script works from inside its modal loop
// (modal::RunScripted runs the dialog and answers what opens over it).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "modal_driver.h"

namespace dialogscript {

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
