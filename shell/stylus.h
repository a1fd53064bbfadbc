// The stylus on the page: the pressed look, the hold timer that opens the items
// menu, and the tap actions of the item types.
#pragma once
#include <windows.h>

constexpr UINT kHoldMilliseconds = 800;
constexpr UINT_PTR kHoldTimerId = 1;

void OnStylusDown(HWND window, int x, int y);
void OnStylusMove(HWND window, WPARAM keys, int x, int y);
void OnStylusUp(HWND window, int x, int y);
void OnHoldTimer(HWND window);

// The action of a tap on item index.
void TapItem(HWND window, int index);

// Enables and greys the items menu's entries for the item under the stylus.
void PrepareItemsMenu(const struct PageItem& item);
