// Dialog 122: a month calendar that chooses the PIM window's day (mode 0), or
// only shows today (any other mode).
#pragma once
#include <windows.h>

constexpr LPARAM kDateDialogEditsPimDate = 0;
constexpr LPARAM kDateDialogShowsToday = 1;

// The dialog's procedure; RunDialog (dialogs.h) runs it on template IDD_DATE
// with the mode as its parameter, laid out as designed (DialogLayout::AsDesigned).
INT_PTR CALLBACK DateDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
