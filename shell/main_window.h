// The main window "VelkShellb": the page.
#pragma once
#include <windows.h>

// Messages of the main window from the task bar and other programs.
constexpr UINT kStartMenuNotification = 1025;  // task-bar icon 1
constexpr UINT kPimNotification = 1026;
constexpr UINT kCloseAppNotification = 1027;   // task-bar icon 3
constexpr UINT kReloadRequest = 1029;          // assign saved the pages: wParam 1

// The main window's two task-bar icons (start menu, close the program in
// front), added once the window stands; they go with the window.
void AddTaskbarIcons();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new command line handed over by the device shell (message 0xB000).
void OnShellCommandLine(HWND window, LPARAM cookie);
