// The device shell library (COShellApi.dll): starts programs, opens documents,
// folders and shortcuts by their type, hands command lines to programs that
// already run, and closes groups of programs.
#pragma once
#include <windows.h>

#ifdef COSHELLAPI_BUILD
#define COSHELL_API extern "C" __declspec(dllexport)
#else
#define COSHELL_API extern "C" __declspec(dllimport)
#endif

// The window message with which the device shell hands a new command line to a
// program's main window; lParam is the cookie for CoshGetCommandLine.
#define WM_COSH_COMMANDLINE 0xB000

// The application category that "Close All" ends. Category 1 is every running
// program that has a visible top-level window, except
//   - the programs listed under HKEY_LOCAL_MACHINE
//     SOFTWARE\Casio\COShell\AppCategory\00 (each value's data is a program's
//     file name such as "velkmenu.exe", or a full path; compared by file name,
//     without regard to case), and
//   - the device's own processes: the device shell "coshell.exe" and the
//     system's programs in \Windows (on the emulated device, Wine's own:
//     explorer, services and the like).
#define COSH_CATEGORY_APPLICATIONS 1

// Starts a program (parameters become its command line; may be null), or opens a
// document, folder or ".lnk" shortcut by its type. FALSE when nothing was opened;
// no message is shown.
// - target: a device path of at most 120 characters ("\Nand Disk\x.exe"); a
//   name without a folder ("menu.exe") is taken from \Windows, a path without
//   the leading backslash ("Windows\menu.exe") from the root.
// - a program (".exe") that already runs with a main window (top-level, no
//   owner) gets the parameters through WM_COSH_COMMANDLINE instead of a second
//   copy; an empty hand-over also brings that window to the front. When the
//   program's buffer is too small for the whole text (CoshGetCommandLine
//   refused it), nothing was handed over and the result is FALSE.
// - a document opens with HKEY_CLASSES_ROOT ".ext" -> class ->
//   class\shell\open\command ("%1" = the document's path); a folder with
//   "Folder\shell\open\command". The caller's parameters are not used there.
// - a shortcut is a single-byte text file NN#"target" [parameters] (or
//   NN#target without quotes), NN a decimal count of one to four digits that
//   is not held against the text's length; it is followed (a few levels at
//   most), and its own parameters apply unless the caller passes some. A file
//   that does not read that way opens nothing.
COSHELL_API BOOL CoshExecute(HWND owner, LPCWSTR target, LPCWSTR parameters);

// Copies the command line delivered with WM_COSH_COMMANDLINE (cookie = the
// message's lParam) into buffer, at most bufferBytes bytes with the terminator.
// Text that does not fit whole is not copied at all: the result is 0, the
// buffer empty (when it holds a character), and the caller of CoshExecute
// learns that the hand-over failed. Works only while the window handles that
// message. Returns 0 also for an unknown cookie.
COSHELL_API BOOL CoshGetCommandLine(HWND window, LPARAM cookie, LPWSTR buffer, DWORD bufferBytes);

// Asks every running program of the category to close (WM_CLOSE posted to
// its visible top-level windows). Only category 1 is known; FALSE for others.
COSHELL_API BOOL CoshEndAppCategory(HWND window, DWORD category);
