// The home screen's start-up and its paths; the main window's destruction
// (main_window) shuts it down.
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
