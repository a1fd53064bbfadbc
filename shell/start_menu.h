// The popup of the first task-bar icon: start menu and task list in one. Its
// upper part holds the shortcuts of the "startmenu" folder beside the program
// (its sub-folders as sub-menus), its lower part the running tasks, the home
// screen itself, "Close All" and "Cancel".
#pragma once
#include <windows.h>

#include <cstdint>

// Entry ids of the popup.
constexpr UINT kFirstShortcutId = 1;
constexpr UINT kStartMenuSeparatorId = 199;  // after the shortcuts
constexpr UINT kLastShortcutId = kStartMenuSeparatorId - 1;
constexpr UINT kCloseAllId = 600;
constexpr UINT kCancelId = 601;
constexpr UINT kHomeScreenEntryId = 602;
constexpr UINT kTaskSeparatorId = 699;
constexpr UINT kFirstTaskId = 700;
// Entries from 600 to this id are drawn as windows, all others as folders.
constexpr UINT kLastWindowEntryId = 800;

// A task entry touched left of this pen position (in the units the device's
// GetMouseMovePoints reports) closes the task; further right switches to it.
constexpr LONG kCloseTaskPenLimit = 80;

// The start menu, the store of its sub-folder names and its brushes are the
// shared state's (startMenu, folderNameStore, menuBrush, highlightBrush in
// state.h).

// The main window's creation: brushes, name store, start menu.
void CreateStartMenu();
// The main window's destruction: brushes, name store and the start menu go.
void ReleaseStartMenu();
// The system colours changed: the brushes are made again.
void CreateMenuBrushes();

// Builds the start menu afresh from the "startmenu" folder; the old one is
// destroyed first.
void BuildStartMenu();
// Destroys a menu with all its sub-menus.
void DestroyMenuTree(HMENU menu);
// Adds the shortcuts of folder to menu, and each sub-folder as a sub-menu with
// its shortcuts, with ids from firstId. Returns whether any id was used.
bool FillMenuFromFolder(HMENU menu, const wchar_t* folder, UINT firstId);

// Shows the start menu with the running tasks and acts on the choice.
void ShowStartPopup(HWND window);

void MeasureMenuItem(MEASUREITEMSTRUCT* item);
void DrawMenuItem(const DRAWITEMSTRUCT* item);
