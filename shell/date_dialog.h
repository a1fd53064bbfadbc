// Dialog 122: a month calendar that chooses the PIM window's day (mode 0), or
// only shows today (any other mode).
#pragma once
#include <windows.h>

constexpr LPARAM kDateDialogEditsPimDate = 0;
constexpr LPARAM kDateDialogShowsToday = 1;

INT_PTR CALLBACK DateDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs dialog 122 modally over owner in the given mode.
INT_PTR RunDateDialog(HWND owner, LPARAM mode);
