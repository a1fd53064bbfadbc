// The home screen's shared state: the item table, the text pool, the paths and
// the state words that every part of the home screen works on. Allocated once
// at start-up (zero-filled) and freed at shutdown.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <cstdint>

#include "page_format.h"
#include "skin_format.h"

// Fixed sizes of the page data. Paths and targets are 120 characters with the
// terminator, labels 30.
constexpr int kTargetChars = 120;
constexpr int kLabelChars = 30;
constexpr int kPageNameChars = 32;
constexpr int kOwnerNameChars = 32;

// The item table: entries 0-39 are the items of the skin description, 40 is never
// used, 41 is the folder view's scratch item and 42 the item clipboard.
constexpr int kItemTableSize = 43;
constexpr int kScratchItem = 41;
constexpr int kClipboardItem = 42;

// Text slots: 0-29 for the page's own items (links, command and page buttons),
// 30-39 for the shared links, 41 and 42 for the scratch item and the clipboard.
constexpr int kPageSlotCount = 30;
constexpr int kFirstSharedSlot = 30;
constexpr int kSharedSlotCount = 10;

// Item types.
enum ItemType : int16_t {
    Link = 0,
    OptionsButton = 1,
    ExitButton = 2,
    CommandButton = 3,
    PageButton = 4,
    PimButton = 5,
    RunButton = 6,
    SharedLink = 7,
    AppointmentList = 30,
    DateText = 31,
    TaskList = 32,
    OwnerName = 33,
    CalendarButton = 34,
    // Given to items that found no free text slot, and to items without a page
    // slot when a description cannot be read: they keep their place and
    // pressed look but do nothing, carry no record and show no icon.
    InertHotSpot = -1,
};

// Link kinds (KindEmpty, KindFile, KindFolder) are page_format.h's.

struct PageItem {
    RECT rect;
    int32_t param1;  // pressed-image x; date format bits; most lines; clipboard kind
    int32_t param2;  // pressed-image y; font choice of widgets
    int16_t type;
    int16_t iconStyle;
    int16_t pressStyle;
    int16_t kind;
    int32_t iconIndex;
    wchar_t* label;   // 30-character slot of the text pool, or null
    wchar_t* target;  // 120-character slot of the text pool, or null
};

// Whether an item has its text slots. Only items of the types that take a slot
// and found a free one have them (and keep them while a description that
// cannot be read leaves them as empty links or inert); a button, a widget or
// an item that found no free slot has neither, and nothing may read or write
// its target or label.
inline bool HasTextSlots(const PageItem& item)
{
    return item.target && item.label;
}

struct TextPool {
    wchar_t targets[kItemTableSize][kTargetChars];
    wchar_t labels[kItemTableSize][kLabelChars];
};
static_assert(sizeof(TextPool) == 12900, "text pool layout");

struct ShellPaths {
    wchar_t programFolder[kTargetChars];  // ends in "\"
    wchar_t pagePath[kTargetChars];
    wchar_t skinTextPath[kTargetChars];
    wchar_t skinBitmapPath[kTargetChars];
    wchar_t pageName[kPageNameChars];
    wchar_t ownerName[kOwnerNameChars];
};
static_assert(sizeof(ShellPaths) == 1088, "paths layout");

// One line of the appointment widget: its PIM icon (0 morning, 1 afternoon,
// 6 all-day), its start hour (-1 for an all-day event, which the widget always
// shows) and up to two lines of text.
constexpr int kSummaryLines = 10;
struct AppointmentSummary {
    int16_t icon;
    int16_t hour;
    wchar_t text[82];
};
// One line of the to-do widget.
struct TaskSummary {
    int16_t icon;
    wchar_t text[40];
};

// The blocks allocated at start-up.
extern PageItem* itemTable;
extern TextPool* textPool;
extern ShellPaths* paths;
extern AppointmentSummary* appointmentSummaries;
extern TaskSummary* taskSummaries;
extern int16_t appointmentTotal;  // lines of appointmentSummaries in use, 0-10
extern int16_t taskTotal;         // lines of taskSummaries in use, 0-10
// Month * 12 + day of the date the appointment summary was built for; it only
// tells that the day has changed since.
extern uint16_t dateStamp;

// The appointment records whose unreadable repetition the user has been told
// about ("BLOB ERROR") while the home screen runs: each is told once. When
// the table is full, further records are not told about, so that messages
// never pile up.
constexpr int kToldRecordCount = 64;
struct ToldRecords {
    uint32_t ids[kToldRecordCount];
    int16_t count;
};
extern ToldRecords patternErrorsTold;

// The skin description now in use: header values, the items as read, page tabs.
extern SkinDescription skin;
extern int16_t itemCount;

// Shell state words.
extern int16_t pageNumber;
extern int16_t selectedItem;
extern bool pageDirty;
// Whether the link records of the page now shown were read from its page file
// (or the file was new): only then does saving the page write records.
extern bool pageRecordsRead;
extern bool sharedDirty;
extern bool saveChanges;
extern bool showHotSpots;
extern COLORREF textColour;
extern COLORREF pimFillColour;
extern uint16_t mainFont;   // FontCode of the main font
extern uint16_t smallFont;  // FontCode of the small font
extern HFONT mainFontHandle;
extern HFONT smallFontHandle;

// Stylus state on the page.
extern POINT stylusPoint;
// The main window's long-press timer (the items menu), 0 when none runs.
extern UINT_PTR holdTimer;
extern bool pressShown;

// Windows and GDI objects kept for the whole run.
extern HINSTANCE shellInstance;
extern HWND mainWindow;
extern HWND pimWindow;
extern HWND pimList;
// The day the PIM window's day view shows, with the time of day it was set,
// and whether that view (rather than the folder view) is the one shown.
extern SYSTEMTIME pimDate;
extern bool pimMode;

// The PIM window. Where it stands, in the main window's client coordinates;
// set from the skin when the window is created, changed by dragging and by
// the size commands. Its title strip is kept on the page whenever the window
// is laid out, shown or dragged.
extern RECT pimRect;
// The text of the title strip.
constexpr int kPimTitleChars = 50;
extern wchar_t pimTitle[kPimTitleChars];
// The point of the last press on the PIM window: screen coordinates on the
// title strip, the list's client coordinates on the list.
extern POINT pressPoint;
// Set once the current press has moved the window.
extern bool pimDragged;
// The PIM window's long-press timer (the title strip's or the list's), 0 when
// none runs; the page has its own (holdTimer).
extern UINT_PTR pimHoldTimer;
// The popups "PIM" and "FILE" of menu 125.
extern HMENU pimMenu;
extern HMENU fileMenu;

// The folder view: the path menu of the folder shown (null in the day view
// and before the first folder) and the file filter of its entries.
constexpr int kFileFilterChars = 10;
extern HMENU pathMenu;
extern wchar_t fileFilter[kFileFilterChars];

// The start menu of the first task-bar icon, the names of its sub-folders one
// after the other, each with its terminator (position 0 is the empty name of
// the top level), and the brushes its entries are drawn with.
constexpr int kFolderNameStoreChars = 300;
extern HMENU startMenu;
extern wchar_t* folderNameStore;
extern HBRUSH menuBrush;       // COLOR_MENU
extern HBRUSH highlightBrush;  // COLOR_HIGHLIGHT
extern HDC skinDC;
extern HBITMAP skinBitmap;
extern HMENU shellMenu;    // menu 125
extern HMENU optionsMenu;  // its submenu 3
extern HMENU itemsMenu;    // its submenu 2
extern HIMAGELIST pimIcons;
extern HIMAGELIST largeSystemImages;
extern HIMAGELIST smallSystemImages;
extern HICON taskbarIcons[2];

// Allocates the zero-filled blocks and points the scratch and clipboard items
// at their slots. Returns false when memory runs out.
bool AllocateShellState();
void FreeShellState();
