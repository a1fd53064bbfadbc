// The commands of menu 125 that the main window carries out.
#pragma once
#include <windows.h>

void OnCommand(HWND window, int command);

// Marks the file that holds item index as needing a save: the page file for a
// link, the shared item file for a shared link.
void MarkItemFile(int index);

// Starts the device maker's own menu (\windows\menu.exe; on a newer system
// \Program Disk\menu.exe).
void StartMakerMenu();
