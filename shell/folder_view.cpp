#include "folder_view.h"

#include <commctrl.h>

#include "coshell.h"
#include "device.h"
#include "device_path.h"
#include "list_lines.h"
#include "scoped_win.h"
#include "shell_protocol.h"
#include "state.h"
#include "text.h"

namespace {

constexpr wchar_t kRootName[] = L"My Device";
// An entry listed whose folder + "\" + name does not fit the path buffers.
constexpr wchar_t kFileTooLong[] = L"Can't open this file.\nIts path is too long.";
constexpr wchar_t kFolderTooLong[] = L"Can't open this folder.\nIts path is too long.";
// Names shorter than this get the filter after them in the title.
constexpr size_t kTitleNameWithFilter = 40;
constexpr size_t kTitleNameChars = kPimTitleChars - 1;

void AppendPathItem(UINT command, const wchar_t* text)
{
    AppendMenuW(pathMenu, MF_STRING, command, text);
}

// Appends every non-empty piece of path between backslashes to the path
// menu and leaves the last one in last. A path without the leading backslash
// counts from the root, as the device shell takes it.
void AppendComponents(const wchar_t* path, wchar_t (&last)[kTargetChars])
{
    last[0] = 0;
    UINT command = kPathFirstComponent;
    const wchar_t* piece = path;
    while (*piece) {
        const wchar_t* end = piece;
        while (*end && *end != L'\\')
            ++end;
        if (end > piece) {
            wchar_t text[kTargetChars];
            const size_t length = static_cast<size_t>(end - piece);
            CopyText(text, length + 1 < kTargetChars ? length + 1 : kTargetChars, piece);
            AppendPathItem(command++, text);
            CopyText(last, kTargetChars, text);
        }
        piece = *end ? end + 1 : end;
    }
}

void AppendFilters()
{
    AppendMenuW(pathMenu, MF_SEPARATOR, 1998, nullptr);
    const wchar_t* filters[] = {L"*.*", L"*.exe", L"*.txt", L"*.ht*"};
    for (UINT i = 0; i < ARRAYSIZE(filters); ++i)
        AppendPathItem(kPathFilterFirst + i, filters[i]);
    AppendMenuW(pathMenu, MF_SEPARATOR, 1999, nullptr);
    AppendPathItem(kPathCancel, L"Cancel");
}

void SetFolderTitle(const wchar_t* name)
{
    CopyText(pimTitle, kTitleNameChars + 1, name);
    if (TextLength(name, kTargetChars) < kTitleNameWithFilter) {
        AppendText(pimTitle, kPimTitleChars, L" (");
        AppendText(pimTitle, kPimTitleChars, fileFilter);
        AppendText(pimTitle, kPimTitleChars, L")");
    }
}

void AppendEntry(const wchar_t* name, int icon, int32_t key)
{
    InsertListLine(pimList, ListLineCount(pimList), name, icon, static_cast<LPARAM>(key));
}

// Enumerates folder + "\" + pattern and appends the folders (wantFolders) or
// the files found. The pattern buffer has room for any path that fits and
// the longest filter.
void ListEntries(const wchar_t* folder, const wchar_t* pattern, bool wantFolders)
{
    wchar_t search[kTargetChars + kFileFilterChars + 1];
    if (!JoinDevicePath(search, folder, pattern))
        return;
    WIN32_FIND_DATAW found;
    ScopedFind enumeration(DeviceFindFirstFile(search, &found));
    if (!enumeration)
        return;
    do {
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder != wantFolders)
            continue;
        if (isFolder)
            AppendEntry(found.cFileName, kImageFolder, FolderKey(found.cFileName));
        else
            AppendEntry(found.cFileName, kImageBlank, FileKey(found.cFileName));
    } while (DeviceFindNextFile(enumeration.get(), &found));
}

int32_t Folded(const wchar_t* name, int position)
{
    for (int i = 0; i < position; ++i)
        if (!name[i])
            return 0;
    return name[position] & 0x5F;
}

}  // namespace

void InitFolderView()
{
    EndFolderView();
    CopyText(fileFilter, kFileFilterChars, L"*.*");
}

void EndFolderView()
{
    if (pathMenu)
        DestroyMenu(pathMenu);
    pathMenu = nullptr;
}

bool FolderPathFits(const wchar_t* path)
{
    return TextLength(path, kTargetChars) < kTargetChars;
}

void FillFolderView(const wchar_t* path)
{
    // Wine's own folders at the root are not the device's: a folder among
    // them shows the root instead.
    if (DeviceIsEmulatorFolder(path))
        path = L"";
    pimMode = false;
    EndFolderView();
    pathMenu = CreatePopupMenu();
    AppendPathItem(kPathRoot, kRootName);
    wchar_t last[kTargetChars];
    AppendComponents(path, last);
    SetFolderTitle(last[0] ? last : kRootName);
    AppendFilters();

    static const wchar_t kParentText[] = L"..                   ";
    InsertListLine(pimList, 0, kParentText, kImageParent, static_cast<LPARAM>(kParentKey));
    // The folder listed is the one the menu names, so that every later step
    // that rebuilds it from the menu works on the same folder.
    wchar_t folder[kTargetChars];
    FolderPathUpTo(kPathShownFolder, folder);
    ListEntries(folder, L"*.*", true);
    ListEntries(folder, fileFilter, false);
    SendMessageW(pimList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareEntries));
}

bool FolderPathUpTo(UINT n, wchar_t (&out)[kTargetChars])
{
    out[0] = 0;
    for (UINT command = kPathFirstComponent; command <= n && pathMenu; ++command) {
        wchar_t text[kTargetChars];
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_STRING;
        item.dwTypeData = text;
        item.cch = ARRAYSIZE(text);
        if (!GetMenuItemInfoW(pathMenu, command, FALSE, &item))
            break;
        // The root is the empty path: its first component joins as "\" + name.
        if (!JoinDevicePath(out, out, text))
            return false;
    }
    return true;
}

bool PathMenuFolder(UINT command, wchar_t (&folder)[kTargetChars])
{
    folder[0] = 0;
    if (command == kPathCancel || !pathMenu)
        return false;
    if (command > 100) {
        wchar_t text[kFileFilterChars];
        if (!DeviceMenuString(pathMenu, command, text, ARRAYSIZE(text), MF_BYCOMMAND))
            return false;
        CopyText(fileFilter, kFileFilterChars, text);
        command = kPathShownFolder;
    }
    return FolderPathUpTo(command, folder);
}

int32_t FolderKey(const wchar_t* name)
{
    return Folded(name, 0) * 65536 + Folded(name, 1) * 256 + Folded(name, 2);
}

int32_t FileKey(const wchar_t* name)
{
    return Folded(name, 0) * 16777216 + Folded(name, 1) * 65536 + Folded(name, 2) * 256 + Folded(name, 3);
}

int CALLBACK CompareEntries(LPARAM key1, LPARAM key2, LPARAM)
{
    // Keys lie between -1 and 0x5F5F5F5F: the difference cannot overflow.
    return static_cast<int32_t>(key1) - static_cast<int32_t>(key2);
}

bool ReadEntry(int index, wchar_t (&name)[MAX_PATH], int* icon)
{
    name[0] = 0;
    if (index < 0)
        return false;
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = name;
    item.cchTextMax = MAX_PATH;
    if (!SendMessageW(pimList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    name[MAX_PATH - 1] = 0;
    *icon = item.iImage;
    return true;
}

bool OpenEntryFolder(int index, wchar_t (&folder)[kTargetChars])
{
    if (!FolderPathUpTo(kPathShownFolder, folder))
        return false;
    if (index == 0) {
        // Up one folder; the root's parent is the root.
        if (wchar_t* last = wcsrchr(folder, L'\\'))
            *last = 0;
        else
            folder[0] = 0;
        return true;
    }
    wchar_t name[MAX_PATH];
    int icon = 0;
    if (!ReadEntry(index, name, &icon))
        return false;
    wchar_t path[kTargetChars];
    if (!JoinDevicePath(path, folder, name)) {
        // Listed, since its name fits the list, but neither entered nor
        // opened under a path cut short: the user is told why.
        DeviceMessageBox(mainWindow, icon == kImageFolder ? kFolderTooLong : kFileTooLong, kMessageCaption, MB_ICONERROR);
        return false;
    }
    if (icon == kImageFolder) {
        CopyText(folder, kTargetChars, path);
        return true;
    }
    CoshExecute(mainWindow, path, nullptr);
    return false;
}

bool ProgramSubfolder(const wchar_t* name, wchar_t (&folder)[kTargetChars])
{
    return JoinDevicePath(folder, paths->programFolder, name);
}
