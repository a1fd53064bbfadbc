// The main window (kMainWindowClass): the page. The messages it takes from
// the task bar and other programs are in shell_protocol.h.
#pragma once
#include <windows.h>

#include "shell_protocol.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new command line handed over by the device shell (WM_COSH_COMMANDLINE).
void OnShellCommandLine(HWND window, LPARAM cookie);
