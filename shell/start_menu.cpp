#include "start_menu.h"

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <initializer_list>

#include "coshell.h"
#include "device.h"
#include "pim_images.h"
#include "device_path.h"
#include "scoped_win.h"
#include "state.h"
#include "stylus_menu.h"
#include "text.h"
#include "shell_protocol.h"

namespace {

constexpr int kTextIndent = 18;
constexpr int kTitleChars = 32;

// The next id for a task entry of the open popup.
uint16_t nextTaskId;
// The popup's own message loop may hand on the icon's next notification.
bool popupOpen;

// A shortcut's file name ends in ".lnk" and has a name before it to show.
bool IsShortcutName(const wchar_t* name, bool anyCase)
{
    const size_t length = wcslen(name);
    if (length <= 4)
        return false;
    const wchar_t* extension = name + length - 4;
    return anyCase ? _wcsicmp(extension, L".lnk") == 0 : wcscmp(extension, L".lnk") == 0;
}

// Appends the shortcut fileName of folder as entry id, shown without ".lnk";
// its item data names its sub-folder in the store. A shortcut whose path does
// not fit a target buffer could not be started, so it is left out.
bool AppendShortcut(HMENU menu, UINT id, const wchar_t* folder, const wchar_t* fileName, const wchar_t* subFolder)
{
    wchar_t path[kTargetChars];
    if (!JoinDevicePath(path, folder, fileName))
        return false;
    wchar_t text[kTargetChars];
    CopyText(text, kTargetChars, fileName);
    text[wcslen(text) - 4] = 0;
    if (!AppendMenuW(menu, MF_STRING, id, text))
        return false;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(subFolder);
    SetMenuItemInfoW(menu, id, FALSE, &info);
    return true;
}

// Puts the sub-folder name of folder at the top of menu as a sub-menu holding
// its shortcuts, ids from nextId on. Its name goes to the store at storeAt; a
// name that does not fit there whole is left out with its shortcuts, which a
// shortened name would not find again.
void AddSubFolder(HMENU menu, const wchar_t* folder, const wchar_t* name, size_t& storeAt, UINT& nextId)
{
    const size_t length = wcslen(name);
    if (storeAt + length + 1 > kFolderNameStoreChars)
        return;
    HMENU subMenu = CreatePopupMenu();
    if (!subMenu)
        return;
    wchar_t* kept = folderNameStore + storeAt;
    wmemcpy(kept, name, length + 1);
    if (!InsertMenuW(menu, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu),
                     reinterpret_cast<LPCWSTR>(kept))) {
        DestroyMenu(subMenu);
        kept[0] = 0;
        return;
    }
    storeAt += length + 1;

    wchar_t subFolder[kTargetChars];
    wchar_t pattern[kTargetChars];
    if (!JoinDevicePath(subFolder, folder, name) || !JoinDevicePath(pattern, subFolder, L"*.lnk"))
        return;
    WIN32_FIND_DATAW found;
    ScopedFind search(DeviceFindFirstFile(pattern, &found));
    if (!search)
        return;
    do {
        // Folders inside a sub-folder are not searched.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsShortcutName(found.cFileName, true) ||
            nextId > kLastShortcutId)
            continue;
        if (AppendShortcut(subMenu, nextId, subFolder, found.cFileName, kept))
            ++nextId;
    } while (DeviceFindNextFile(search.get(), &found));
}

BOOL CALLBACK AddTaskEntry(HWND window, LPARAM)
{
    // Entries past the last window id would be drawn as folders.
    if (nextTaskId > kLastWindowEntryId)
        return FALSE;
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t title[kTitleChars] = {};
    GetWindowTextW(window, title, kTitleChars);
    if (!title[0] || wcscmp(title, kMainWindowTitle) == 0)
        return TRUE;
    if (AppendMenuW(startMenu, MF_OWNERDRAW, nextTaskId, reinterpret_cast<LPCWSTR>(window)))
        ++nextTaskId;
    return TRUE;
}

void AppendCloseAllEntry()
{
    MEMORYSTATUS memory = {};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    wchar_t text[64];
    FormatText(text, L"Close All (%d%% memory used)", static_cast<int>(memory.dwMemoryLoad));
    AppendMenuW(startMenu, MF_STRING, kCloseAllId, text);
}

// A task chosen near the entry's left end is closed, further right it comes
// to the front. Without a pen position it only comes to the front: closing
// is the choice that can lose work.
void SwitchOrCloseTask(UINT id)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(startMenu, id, FALSE, &info))
        return;
    HWND task = reinterpret_cast<HWND>(info.dwItemData);
    POINT pen = {};
    UINT got = 0;
    if (DeviceGetMouseMovePoints(&pen, 1, &got) && got == 1 && pen.x < kCloseTaskPenLimit)
        PostMessageW(task, WM_CLOSE, 0, 0);
    else
        SetForegroundWindow(task);
}

// Starts the shortcut of entry id: "startmenu\", its sub-folder, its text and
// ".lnk" in the program's folder.
void StartShortcut(HWND window, UINT id)
{
    wchar_t text[kTargetChars] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_TYPE;
    info.fType = MFT_STRING;
    info.dwTypeData = text;
    info.cch = kTargetChars;
    if (!GetMenuItemInfoW(startMenu, id, FALSE, &info))
        return;
    text[kTargetChars - 1] = 0;
    const wchar_t* subFolder = reinterpret_cast<const wchar_t*>(info.dwItemData);
    // The shortcut's name is its text and ".lnk"; a name longer than a path
    // could hold does not fit the path below either.
    wchar_t name[kTargetChars + 4];
    CopyText(name, ARRAYSIZE(name), text);
    AppendText(name, ARRAYSIZE(name), L".lnk");
    wchar_t path[kTargetChars];
    bool fits = JoinDevicePath(path, paths->programFolder, L"startmenu");
    if (fits && subFolder && subFolder[0])
        fits = JoinDevicePath(path, path, subFolder);
    fits = fits && JoinDevicePath(path, path, name);
    if (fits)
        CoshExecute(window, path, nullptr);
}

void ActOnChoice(HWND window, UINT chosen, UINT afterLastTask)
{
    if (chosen >= kFirstTaskId && chosen < afterLastTask)
        SwitchOrCloseTask(chosen);
    else if (chosen == kCloseAllId)
        CoshEndAppCategory(window, COSH_CATEGORY_APPLICATIONS);
    else if (chosen == kHomeScreenEntryId)
        SetForegroundWindow(window);
    else if (chosen >= kFirstShortcutId && chosen < kCloseAllId)
        StartShortcut(window, chosen);
}

// The start menu keeps its shortcuts; the rest was added for one popup.
void RemoveTaskEntries(UINT afterLastTask)
{
    for (UINT id = kFirstTaskId; id < afterLastTask; ++id)
        RemoveMenu(startMenu, id, MF_BYCOMMAND);
    for (UINT id : {kTaskSeparatorId, kCloseAllId, kCancelId, kHomeScreenEntryId})
        RemoveMenu(startMenu, id, MF_BYCOMMAND);
}

// Takes the entries of menu from, sub-menus and all, into the empty menu to;
// false (and to emptied again) when one cannot be copied.
bool MoveEntries(HMENU from, HMENU to)
{
    const int count = DeviceMenuItemCount(from);
    bool copied = count >= 0;
    for (int position = 0; copied && position < count; ++position) {
        wchar_t text[kTargetChars] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_STATE;
        copied = GetMenuItemInfoW(from, position, TRUE, &info) != FALSE;
        if (copied && !(info.fType & (MFT_OWNERDRAW | MFT_SEPARATOR))) {
            info.fMask |= MIIM_STRING;
            info.dwTypeData = text;
            info.cch = kTargetChars;
            copied = GetMenuItemInfoW(from, position, TRUE, &info) != FALSE;
            info.dwTypeData = text;
        }
        info.fState &= ~MFS_HILITE;
        copied = copied && DeviceInsertMenuItem(to, position, TRUE, &info);
    }
    // Each sub-menu now stands in one of the two: the other only lets go of it.
    HMENU released = copied ? from : to;
    while (DeviceMenuItemCount(released) > 0 && RemoveMenu(released, 0, MF_BYPOSITION)) {
    }
    return copied;
}

// After its popup the start menu goes on in a fresh menu with the same
// entries. Wine keeps a tracked menu's focus on the position of the entry
// chosen, and the next time the menu shows it clears that entry's highlight
// by that position without looking at the menu's length: once the popup's
// own entries are gone, the position may lie past the end of the entries and
// the write lands in another block of Wine's heap.
void RenewStartMenu()
{
    HMENU fresh = CreatePopupMenu();
    if (!fresh)
        return;
    if (!MoveEntries(startMenu, fresh)) {
        DestroyMenu(fresh);
        return;
    }
    DestroyMenu(startMenu);
    startMenu = fresh;
}

void DrawFolderEntry(const DRAWITEMSTRUCT& item, RECT& text)
{
    const RECT& r = item.rcItem;
    ImageList_Draw(pimIcons, kImageSubMenu, item.hDC, r.left + 1, r.top + 3, ILD_TRANSPARENT);
    if (const wchar_t* name = reinterpret_cast<const wchar_t*>(item.itemData))
        DrawTextW(item.hDC, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawWindowEntry(const DRAWITEMSTRUCT& item, RECT& text)
{
    const RECT& r = item.rcItem;
    HWND window = reinterpret_cast<HWND>(item.itemData);
    wchar_t title[kTitleChars] = {};
    GetWindowTextW(window, title, kTitleChars);
    title[kTitleChars - 1] = 0;
    DrawTextW(item.hDC, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const int image = window == mainWindow ? kImageBlank : kImageTask;
    ImageList_Draw(pimIcons, image, item.hDC, r.left + 1, r.top + 5, ILD_TRANSPARENT);
}

}  // namespace

void CreateMenuBrushes()
{
    CloseKept<ScopedBrush>(menuBrush);
    CloseKept<ScopedBrush>(highlightBrush);
    menuBrush = CreateSolidBrush(GetSysColor(COLOR_MENU));
    highlightBrush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
}

void CreateStartMenu()
{
    CreateMenuBrushes();
    if (!folderNameStore)
        folderNameStore = static_cast<wchar_t*>(calloc(kFolderNameStoreChars, sizeof(wchar_t)));
    BuildStartMenu();
}

void ReleaseStartMenu()
{
    CloseKept<ScopedBrush>(menuBrush);
    CloseKept<ScopedBrush>(highlightBrush);
    // The entries point into the store: the menu goes with it.
    if (startMenu)
        DestroyMenuTree(startMenu);
    startMenu = nullptr;
    free(folderNameStore);
    folderNameStore = nullptr;
}

void DestroyMenuTree(HMENU menu)
{
    while (DeviceMenuItemCount(menu) > 0) {
        if (HMENU subMenu = GetSubMenu(menu, 0))
            DestroyMenuTree(subMenu);
        if (!RemoveMenu(menu, 0, MF_BYPOSITION))
            break;
    }
    DestroyMenu(menu);
}

void BuildStartMenu()
{
    if (startMenu)
        DestroyMenuTree(startMenu);
    startMenu = CreatePopupMenu();
    if (!startMenu || !folderNameStore || !paths)
        return;
    wmemset(folderNameStore, 0, kFolderNameStoreChars);
    wchar_t folder[kTargetChars];
    if (!JoinDevicePath(folder, paths->programFolder, L"startmenu"))
        return;
    if (FillMenuFromFolder(startMenu, folder, kFirstShortcutId))
        AppendMenuW(startMenu, MF_SEPARATOR, kStartMenuSeparatorId, nullptr);
}

bool FillMenuFromFolder(HMENU menu, const wchar_t* folder, UINT firstId)
{
    if (!folderNameStore)
        return false;
    wchar_t pattern[kTargetChars];
    if (!JoinDevicePath(pattern, folder, L"*.*"))
        return false;
    WIN32_FIND_DATAW found;
    ScopedFind search(DeviceFindFirstFile(pattern, &found));
    if (!search)
        return false;
    size_t storeAt = 1;
    UINT nextId = firstId;
    do {
        // Only a plain folder is a sub-folder: a hidden or system one is not.
        if (found.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) {
            AddSubFolder(menu, folder, found.cFileName, storeAt, nextId);
        } else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsShortcutName(found.cFileName, false) &&
                   nextId <= kLastShortcutId) {
            if (AppendShortcut(menu, nextId, folder, found.cFileName, folderNameStore))
                ++nextId;
        }
    } while (DeviceFindNextFile(search.get(), &found));
    return nextId != firstId;
}

void ShowStartPopup(HWND window)
{
    if (popupOpen || !startMenu)
        return;
    popupOpen = true;
    nextTaskId = kFirstTaskId;
    EnumWindows(AddTaskEntry, 0);
    AppendMenuW(startMenu, MF_OWNERDRAW, kHomeScreenEntryId, reinterpret_cast<LPCWSTR>(window));
    const UINT afterLastTask = nextTaskId;
    AppendMenuW(startMenu, MF_SEPARATOR, kTaskSeparatorId, nullptr);
    AppendCloseAllEntry();
    AppendMenuW(startMenu, MF_STRING, kCancelId, L"Cancel");

    // Its lower left corner at the bottom left of the work area.
    const UINT chosen = static_cast<UINT>(
        TrackStylusMenu(startMenu, TPM_RETURNCMD | TPM_BOTTOMALIGN, 0, kWorkAreaHeight, window));
    ActOnChoice(window, chosen, afterLastTask);
    RemoveTaskEntries(afterLastTask);
    RenewStartMenu();
    popupOpen = false;
}

void MeasureMenuItem(MEASUREITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU)
        return;
    item->itemWidth = 50;
    item->itemHeight = 20;
}

void DrawMenuItem(const DRAWITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU)
        return;
    RECT text = item->rcItem;
    text.left += kTextIndent;
    ScopedSelect font(item->hDC, GetStockObject(SYSTEM_FONT));
    FillRect(item->hDC, &item->rcItem, item->itemState == ODS_SELECTED ? highlightBrush : menuBrush);
    if (item->itemID < kCloseAllId || item->itemID > kLastWindowEntryId)
        DrawFolderEntry(*item, text);
    else
        DrawWindowEntry(*item, text);
}
