// The PIM window: the day's appointments and to-dos, or a folder view.
#pragma once
#include <windows.h>

LRESULT CALLBACK PimWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
