// Drawing the page.
#pragma once
#include <windows.h>

// The WM_PAINT drawing of the main window.
void PaintPage(HDC dc);

// Fetches the system image list index of item index's target, or of every item
// for -1.
void RefreshItemIcons(int index);
