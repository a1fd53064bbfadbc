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

// The device's task bar, which the device shell shows along the screen's
// bottom: the window that takes the programs' Shell_NotifyIconW requests (the
// system's shell32 looks for the first top-level window of this class) and its
// notification area.
constexpr wchar_t kTaskBarClass[] = L"Shell_TrayWnd";
constexpr wchar_t kTrayNotifyClass[] = L"TrayNotifyWnd";

// Asked of the task bar (SendMessage, for tools that look at the screen):
// where the button of the program's window wParam lies, and where the
// notification icon of owner window wParam with id lParam lies. The answer is
// MAKELRESULT(left, right) in screen coordinates (the bar spans the screen's
// bottom 26 rows), or 0 when there is no such button or icon.
constexpr UINT WM_TASKBAR_BUTTON_SPAN = WM_APP + 20;
constexpr UINT WM_TASKBAR_ICON_SPAN = WM_APP + 21;
