// Lines of the PIM window's list view: the day's appointments, the to-dos and
// a folder's entries all go in through here.
#pragma once
#include <windows.h>

// Inserts text at position with an icon of the list's image list; data is
// what the line stands for (a record id, an entry's key).
void InsertListLine(HWND list, int position, const wchar_t* text, int icon, LPARAM data);

// The number of lines in the list.
int ListLineCount(HWND list);
