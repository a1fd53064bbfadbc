// What other programs and the host's scripts say to the home screen, and what
// they find it by: its main window, the messages that window takes, its
// task-bar icons, the command line it is handed and the key it leaves for
// the device's other programs. The home screen, assign and the tests
// include this header; it holds constants alone and needs no other header,
// so that any program can include it as it is.
//
// The build writes the same values out for the host's shell scripts
// (build/generated/shell_protocol.sh, by shell/shell_protocol_sh.py): each
// constant kSomeName below becomes the variable shell_some_name. Keep every
// constant on one line, a number or a plain wide string, as the script reads
// them.
#pragma once

// The main window, as FindWindowW(kMainWindowClass, kMainWindowTitle) finds it.
inline constexpr wchar_t kMainWindowClass[] = L"VelkShellb";
inline constexpr wchar_t kMainWindowTitle[] = L"VelkMenu II";
// The PIM window, the main window's child that shows the calendar and folders.
inline constexpr wchar_t kPimWindowClass[] = L"PIMCLASS";

// The caption of the home screen's message boxes, and of assign's.
inline constexpr wchar_t kMessageCaption[] = L"Velk Menu II";

// The home screen's icons on the device's task bar (their uID).
inline constexpr unsigned kStartMenuIconId = 1;  // opens the start menu and task list
inline constexpr unsigned kCloseAppIconId = 3;   // closes the program in front

// The task bar's notifications of those icons (uCallbackMessage): lParam is
// the stylus message (WM_LBUTTONDOWN, WM_LBUTTONUP; the device's bar reports
// taps only). The PIM notification belongs to no icon and is taken and left.
inline constexpr unsigned kStartMenuNotification = 1025;
inline constexpr unsigned kPimNotification = 1026;
inline constexpr unsigned kCloseAppNotification = 1027;

// Posted by assign when it ends, having saved the page files: the home screen
// reads the shared links and its page again. Only wParam kReloadRequestWParam
// asks for it; lParam is 0.
inline constexpr unsigned kReloadRequest = 1029;
inline constexpr unsigned kReloadRequestWParam = 1;

// The command line. At start, one of at least kPageCommandLineMinChars
// characters is the path of the page file to show (a shorter one: page01.vpg
// beside the program). Handed to the running home screen by the device shell
// (WM_COSH_COMMANDLINE, platform/coshell.h), any text names the page file but
// kStayBehindCommandLine, which leaves the home screen behind the program in
// front.
inline constexpr wchar_t kStayBehindCommandLine[] = L"-U";
inline constexpr unsigned kPageCommandLineMinChars = 5;

// The key under HKEY_LOCAL_MACHINE (made by the device's registry defaults)
// whose values MAJOR and MINOR the home screen sets to its version at start.
inline constexpr wchar_t kVersionKey[] = L"SOFTWARE\\MENU\\VelkMenuII Velk Menu II\\VERSION";
