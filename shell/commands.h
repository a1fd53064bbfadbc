// The commands of menu 125 that the main window carries out.
#pragma once
#include <windows.h>

void OnCommand(HWND window, int command);

// Marks the file that holds item index as needing a save: the page file for a
// link, the shared item file for a shared link.
void MarkItemFile(int index);
