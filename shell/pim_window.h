// The PIM window: a movable child of the main window with a title strip drawn
// from the skin, an owner-drawn close button and a list. Its day view lists one
// day's appointments and then the to-do items; its folder view lists a folder.
#pragma once
#include <windows.h>

#include "state.h"

// Control ids of the window's children.
constexpr int kPimListId = 1111;
constexpr int kPimCloseId = 500;
// The long-press timers: 1 on the title strip, 2 on the list.
constexpr UINT_PTR kPimTitleTimerId = 1;
constexpr UINT_PTR kPimListTimerId = 2;
constexpr UINT kPimHoldMilliseconds = 800;
// A move of the stylus smaller than this (|dx| + |dy|) does not drag.
constexpr int kPimDragThreshold = 7;
constexpr int kPimTitleHeight = 20;
// Its place (pimRect), title (pimTitle), press (pressPoint, pimDragged,
// pimHoldTimer) and popups (pimMenu, fileMenu) are the shared state's.

struct PimReadResult;

// Appends the appointment lines of pimDate to pimList (DayViewLines: all of
// the day's instances, all-day events first, then by start), and tells the
// user about records that could not be read.
void ListDayAppointments();
// Appends the to-do section to pimList: a blank header line, then every to-do
// item (ReadTaskLines); nothing without a to-do database. The task widget's
// summary is rebuilt from the same lines.
void ListTasks();
// Tells the user about the records a reading could not decode: "BLOB ERROR"
// over the main window, one message for each.
void TellReadProblems(const PimReadResult& result);
// Rebuilds the appointment widget's summary for the clock's now (LocalNow)
// and tells the user about what could not be read.
void ReadAppointmentSummary();
// Fills and shows the window: the day view of pimDate when path begins with
// "&", else the folder view of that folder. False, with the window as it was,
// for a folder path too long for the path buffers.
bool ShowPimWindow(const wchar_t* path);
// Places the window at pimRect, lays out its list and close button and gives
// the list the skin's colours.
void LayoutPimWindow();

// The folder view's actions, each showing the folder it leads to: a choice in
// the path menu, a tap on list entry index, the file popup on list entry index
// (-1: none).
void OnPathMenu(UINT command);
void OpenEntry(int index);
void FileMenu(int index);

// The autostart folder beside the program.
void ShowAutostartFolder();
// The start-menu folder beside the program, marked so that closing the window
// reads the start menu again.
void ShowStartMenuFolder();
bool StartMenuMarkSet();
// Closing the window after the start-menu folder was shown: the start menu
// is built again and the mark cleared.
void StartMenuFolderClosed();

// The title strip from the skin bitmap with pimTitle over it (in the small
// font, with its shadow), and the close button's normal or pressed image.
void PaintPimTitle(HDC dc);
void DrawPimCloseButton(const DRAWITEMSTRUCT& item);

LRESULT CALLBACK PimWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Stands in front of the list view's own procedure to catch the start of a
// press on the list.
LRESULT CALLBACK PimListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
