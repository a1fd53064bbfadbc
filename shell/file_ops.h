// The file operations of the folder view: the file popup with delete, rename,
// copy, paste, paste and delete (move), paste as shortcut, add a shortcut and
// add a folder. The copy buffer is the home screen's item clipboard, shared
// with the page's item commands.
#pragma once
#include <windows.h>

#include <cstddef>

// Shows the file popup for list entry index (-1: none; the parent entry counts
// as none) at the press point and carries out the chosen command. Whatever it
// refuses it says why, in a message box; names the user gives are held to
// IsDeviceFileName.
void FileMenu(int index);

// Deletes a folder with everything in it; false when anything stayed. Links
// (to files or folders) are never followed, and stay: the emulated device
// cannot remove a link without acting on what it leads to. A folder that is
// itself reached through a link is not touched. A tree deeper than
// kDeleteDepth levels is not deleted beyond that depth (and so reports the
// failure).
constexpr int kDeleteDepth = 64;
bool DeleteTree(const wchar_t* path);

// The text of a shortcut file to target: 29#"target" in the device's ANSI
// code page, no terminator, into out of count bytes. Returns its length, or 0
// when target is empty, has a character the code page cannot hold or does
// not fit.
int ShortcutText(const wchar_t* target, char* out, size_t count);
// Room for the text of any target of a 120-character slot.
constexpr size_t kShortcutTextBytes = 4 + 3 * 119 + 1;

// Dialog 128: the name of a new folder (lParam: a 120-character buffer).
INT_PTR CALLBACK FolderNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
