// The device shell process's message window, for programs and tools that talk
// to it: find it with FindWindowExW(HWND_MESSAGE, nullptr, kCoshellWindowClass, nullptr).
#pragma once
#include <windows.h>

constexpr wchar_t kCoshellWindowClass[] = L"COShellProcess";

// A press on hard icon wParam (0..7): the device shell starts the program of
// HKEY_LOCAL_MACHINE "SOFTWARE\Casio\COShell\HardIcon\0n" (value "File").
constexpr UINT WM_COSHELL_HARDICON = WM_APP + 1;

// Starts the start-up programs again (what a second coshell.exe asks of the
// running one before it ends).
constexpr UINT WM_COSHELL_STARTUP = WM_APP + 2;

// A press on the menu button: the device shell starts the program of
// HKEY_LOCAL_MACHINE "SOFTWARE\Casio\COShell\MainMenu" (value "File").
constexpr UINT WM_COSHELL_MENUBUTTON = WM_APP + 3;
