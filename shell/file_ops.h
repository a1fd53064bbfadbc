// The file popup of the folder view: delete, rename, copy, paste, paste and
// delete (move), paste as shortcut, add a shortcut and add a folder. The copy
// buffer is the home screen's item clipboard, shared with the page's item
// commands. What the commands do to the files is file_tree's; this part asks,
// tells what was refused and keeps the list in step.
#pragma once
#include <windows.h>

#include "state.h"

// Shows the file popup for list entry index (-1: none; the parent entry counts
// as none) at the press point and carries out the chosen command. Whatever it
// refuses it says why, in a message box; names the user gives are held to
// IsDeviceFileName. True, with the shown folder in showAgain, when the
// command changed the folder so that its list is to be filled again; the
// commands that change one entry change the list themselves.
bool RunFileMenu(int index, wchar_t (&showAgain)[kTargetChars]);

// Dialog 128: the name of a new folder (lParam: a 120-character buffer).
INT_PTR CALLBACK FolderNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
