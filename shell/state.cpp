#include "state.h"

#include <cstdlib>
#include <initializer_list>

PageItem* itemTable;
TextPool* textPool;
ShellPaths* paths;
AppointmentLine* appointmentSummaries;
TaskLine* taskSummaries;
int appointmentCount;
int taskCount;

SkinDescription skin;
int16_t itemCount;

int16_t pageNumber = 1;
int16_t selectedItem = -1;
bool pageDirty;
bool sharedDirty;
bool saveChanges = true;
bool showHotSpots;
COLORREF textColour;
COLORREF pimFillColour;
uint16_t mainFont = 0x6C0;
uint16_t smallFont = 0x280;
HFONT mainFontHandle;
HFONT smallFontHandle;

POINT stylusPoint;
UINT_PTR holdTimer;
bool pressShown;

HINSTANCE shellInstance;
HWND mainWindow;
HWND pimWindow;
HWND pimList;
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
    appointmentSummaries = static_cast<AppointmentLine*>(calloc(kSummaryLines, sizeof(AppointmentLine)));
    taskSummaries = static_cast<TaskLine*>(calloc(kSummaryLines, sizeof(TaskLine)));
    skin = SkinDescription{};
    itemCount = 0;
    appointmentCount = 0;
    taskCount = 0;
    if (!itemTable || !textPool || !paths || !appointmentSummaries || !taskSummaries) {
        FreeShellState();
        return false;
    }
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
    itemTable = nullptr;
    textPool = nullptr;
    paths = nullptr;
    appointmentSummaries = nullptr;
    taskSummaries = nullptr;
}
