// The folder view of the PIM window: one folder of the device with an entry
// for its parent, its sub-folders and the files that match the file filter;
// the path menu of the title strip names every folder from the root down to
// the shown one and offers the filters.
//
// Paths are kept in 120-character buffers (kTargetChars). A folder whose path,
// or an entry whose folder + "\" + name, does not fit is refused whole: it is
// neither shown nor opened, never cut into a shorter path that would name
// another file.
#pragma once
#include <windows.h>

#include <cstdint>

#include "pim_images.h"
#include "state.h"

// The entries carry images of the PIM strip: the parent entry kImageParent,
// folders kImageFolder, files kImageBlank. An entry is a folder exactly when
// its icon is kImageFolder.

// Commands of the path menu.
constexpr UINT kPathRoot = 1;           // "My Device"
constexpr UINT kPathFirstComponent = 2;  // the components follow: 2, 3, ...
constexpr UINT kPathShownFolder = 99;   // FolderPathUpTo: the shown folder
constexpr UINT kPathFilterFirst = 2000;  // "*.*", "*.exe", "*.txt", "*.ht*"
constexpr UINT kPathCancel = 2100;

// The path menu and the file filter are the shared state's (pathMenu,
// fileFilter in state.h).

// Called when the PIM window is created and destroyed: no path menu, the
// filter "*.*"; the path menu goes with the window.
void InitFolderView();
void EndFolderView();

// Whether a folder path fits the 120-character buffers; one that does not is
// not shown.
bool FolderPathFits(const wchar_t* path);
// Fills the emptied list, pathMenu and pimTitle for the folder path (a full
// path beginning with a backslash, or empty for the device root; a path that
// FolderPathFits).
void FillFolderView(const wchar_t* path);

// The path of the folder whose path-menu component carries command n (n = 99:
// the shown folder, n = 1: the root, the empty text). False when it would
// not fit out (120 characters); out is then empty.
bool FolderPathUpTo(UINT n, wchar_t (&out)[kTargetChars]);

// A choice in the path menu: a folder of the way down, or a filter, which
// becomes the file filter of the folder shown. True, with the folder to show
// in folder, unless the choice was Cancel or the folder does not fit.
bool PathMenuFolder(UINT command, wchar_t (&folder)[kTargetChars]);

// The sort keys of the entries and the list's order (key1 - key2, signed).
int32_t FolderKey(const wchar_t* name);
int32_t FileKey(const wchar_t* name);
// The parent entry's key lies below every name's, so that it stays first.
constexpr int32_t kParentKey = -1;
int CALLBACK CompareEntries(LPARAM key1, LPARAM key2, LPARAM);

// The name and icon of list entry index; false when there is no such entry.
// The name buffer holds any name the file system gives (MAX_PATH).
bool ReadEntry(int index, wchar_t (&name)[MAX_PATH], int* icon);

// A tap on list entry index: the parent entry goes up and a folder is
// entered (true, with the folder to show in folder); anything else is opened
// through the device shell. An entry whose path does not fit is refused with
// a message box that says so.
bool OpenEntryFolder(int index, wchar_t (&folder)[kTargetChars]);

// The folder name beside the program (programFolder + name); false when its
// path does not fit.
bool ProgramSubfolder(const wchar_t* name, wchar_t (&folder)[kTargetChars]);
