// The main window "VelkShellb": the page.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new command line handed over by the device shell (message 0xB000).
void OnShellCommandLine(HWND window, LPARAM cookie);
