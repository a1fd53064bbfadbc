// Drawing the page: the skin, the current page's tab, the items' icons and
// labels, the widgets, the page name and the optional hot-spot outlines. The
// skin's memory DC is only ever read from.
#pragma once
#include <windows.h>

// The WM_PAINT drawing of the main window.
void PaintPage(HDC dc);

// Icon and label of one item.
void DrawItemIcon(HDC dc, int index);

// The pressed look (released false) or the normal look (released true) of one
// item, drawn straight onto the window.
void DrawItemState(HDC dc, bool released, int index);

void DrawDateText(HDC dc, int index);
void DrawOwnerName(HDC dc, int index);
void DrawAppointments(HDC dc, int index);
void DrawTasks(HDC dc, int index);

// Outlines of all items, coloured by type.
void DrawHotSpots(HDC dc);

// Gets the system's large and small image lists, through the icon of the
// device's clock program (or of "\Windows", should that program be missing).
void LoadSystemImageLists();

// Fetches the system image list index of item index's target, or of every item
// for -1.
void RefreshItemIcons(int index);

// The shadow mode of a font code: 1 black, 2 white, anything else none.
int ShadowMode(unsigned fontCode);
