/*
 * Holds the storage behind the shared state and manages its five heap blocks. AllocateShellState
 * must succeed before the item table, text pool, paths or summaries are used; it also resets the
 * counters that describe their contents. FreeShellState releases the blocks and sets their
 * pointers to null, which other code can test to learn that the state is gone.
 */
#include "state.h"

#include <cstdlib>
#include <initializer_list>

PageItem* itemTable;
TextPool* textPool;
ShellPaths* paths;
AppointmentSummary* appointmentSummaries;
TaskSummary* taskSummaries;
ToldRecords patternErrorsTold;
int16_t appointmentTotal;
int16_t taskTotal;
uint16_t dateStamp;

SkinDescription skin;
int16_t itemCount;

int16_t pageNumber = 1;
int16_t selectedItem = -1;
bool pageDirty;
bool pageRecordsRead;
bool sharedDirty;
bool saveChanges = true;
bool showHotSpots;
COLORREF textColour;
COLORREF pimFillColour;
uint16_t mainFont = kDefaultMainFontCode;
uint16_t smallFont = kDefaultSmallFontCode;
HFONT mainFontHandle;
HFONT smallFontHandle;

POINT stylusPoint;
UINT_PTR holdTimer;
bool pressShown;

HINSTANCE shellInstance;
HWND mainWindow;
HWND pimWindow;
HWND pimList;
SYSTEMTIME pimDate;
bool pimMode;

RECT pimRect;
wchar_t pimTitle[kPimTitleChars];
POINT pressPoint;
bool pimDragged;
UINT_PTR pimHoldTimer;
HMENU pimMenu;
HMENU fileMenu;

HMENU pathMenu;
wchar_t fileFilter[kFileFilterChars];

HMENU startMenu;
wchar_t* folderNameStore;
HBRUSH menuBrush;
HBRUSH highlightBrush;
HDC skinDC;
HBITMAP skinBitmap;
HMENU shellMenu;
HMENU optionsMenu;
HMENU itemsMenu;
HIMAGELIST pimIcons;
HIMAGELIST largeSystemImages;
HIMAGELIST smallSystemImages;
HICON taskbarIcons[2];

bool AllocateShellState()
{
    itemTable = static_cast<PageItem*>(calloc(kItemTableSize, sizeof(PageItem)));
    textPool = static_cast<TextPool*>(calloc(1, sizeof(TextPool)));
    paths = static_cast<ShellPaths*>(calloc(1, sizeof(ShellPaths)));
    appointmentSummaries = static_cast<AppointmentSummary*>(calloc(kSummaryLines, sizeof(AppointmentSummary)));
    taskSummaries = static_cast<TaskSummary*>(calloc(kSummaryLines, sizeof(TaskSummary)));
    skin = SkinDescription{};
    itemCount = 0;
    appointmentTotal = 0;
    taskTotal = 0;
    dateStamp = 0;
    patternErrorsTold = ToldRecords{};
    pageRecordsRead = false;
    // The blocks are checked together; after a partial failure FreeShellState can still run, since
    // free accepts the null pointers of those that were not obtained.
    if (!itemTable || !textPool || !paths || !appointmentSummaries || !taskSummaries) {
        FreeShellState();
        return false;
    }
    // Only these two entries get fixed slots here. The others keep the null target and label left
    // by calloc, so HasTextSlots is false for them until slots are assigned.
    for (int entry : {kScratchItem, kClipboardItem}) {
        itemTable[entry].target = textPool->targets[entry];
        itemTable[entry].label = textPool->labels[entry];
    }
    return true;
}

void FreeShellState()
{
    free(itemTable);
    free(textPool);
    free(paths);
    free(appointmentSummaries);
    free(taskSummaries);
    // OnStylusUp relies on this null to notice that a tap has ended the program.
    itemTable = nullptr;
    textPool = nullptr;
    paths = nullptr;
    appointmentSummaries = nullptr;
    taskSummaries = nullptr;
}
