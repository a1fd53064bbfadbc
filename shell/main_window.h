// The main window (kMainWindowClass): the page. The messages it takes from
// the task bar and other programs are in shell_protocol.h.
#pragma once
#include <windows.h>

#include "shell_protocol.h"

// The main window's two task-bar icons (start menu, close the program in
// front), added once the window stands; they go with the window.
void AddTaskbarIcons();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new command line handed over by the device shell (WM_COSH_COMMANDLINE).
void OnShellCommandLine(HWND window, LPARAM cookie);
