// The home screen's start-up, its paths and its orderly shutdown.
#pragma once
#include <windows.h>

#include "shell_protocol.h"

// The program: returns the exit code (0 when another copy runs or start-up fails).
int VelkMenuMain(HINSTANCE instance, const wchar_t* commandLine);

// Sets programFolder and pagePath from the program's own device path and its
// command line: a program under "\Program Disk" keeps its data in the same
// folder under "\Nand Disk\Program Files"; a command line of 5 characters or
// more names the page file.
void InitialisePaths(const wchar_t* modulePath, const wchar_t* commandLine);

bool RegisterClasses(HINSTANCE instance);
bool StartShell(HINSTANCE instance);
void ReadOwnerName();
void RunAutostart();
// The prompt shown when the stylus is down at start; true means stop.
bool AskInitialisePages();
void StartMakerMenu();

// The main window's creation and destruction.
void OnMainWindowCreate(HWND window);
void OnMainWindowDestroy(HWND window);

// The main window's class and title are in shell_protocol.h.
extern const wchar_t kPimWindowClass[];
