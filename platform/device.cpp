#include "device.h"

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "host_path.h"
#include "scoped_win.h"

namespace {

DWORD overriddenMajorVersion = 0;

bool IsDotEntry(const WIN32_FIND_DATAW& data)
{
    const wchar_t* n = data.cFileName;
    return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0));
}

// The folders that Wine makes at the root of its drive C:, which is the
// device's root.
constexpr const wchar_t* kEmulatorFolders[] = {L"users", L"ProgramData", L"Program Files", L"Program Files (x86)"};

// The searches of the device's root that are under way: their entries are
// sifted (DeviceFindNextFile has only the handle to go by).
std::mutex rootSearchesLock;
std::vector<HANDLE> rootSearches;

void NoteSearch(HANDLE search, bool ofRoot)
{
    std::lock_guard<std::mutex> hold(rootSearchesLock);
    for (auto at = rootSearches.begin(); at != rootSearches.end(); ++at) {
        if (*at == search) {
            rootSearches.erase(at);
            break;
        }
    }
    if (ofRoot)
        rootSearches.push_back(search);
}

bool IsRootSearch(HANDLE search)
{
    std::lock_guard<std::mutex> hold(rootSearchesLock);
    for (HANDLE listed : rootSearches)
        if (listed == search)
            return true;
    return false;
}

// The path without the device's drive letter ("C:"), if it has that one.
const wchar_t* WithoutDeviceDrive(const wchar_t* path)
{
    if ((path[0] == L'C' || path[0] == L'c') && path[1] == L':')
        return path + 2;
    return path;
}

// The length of a pattern's folder part (before its last backslash), and
// whether that folder is the device's root (as in "\*.*" or "C:\*").
size_t PatternFolderLength(const wchar_t* pattern)
{
    const wchar_t* last = wcsrchr(pattern, L'\\');
    return last ? static_cast<size_t>(last - pattern) : 0;
}

bool PatternSearchesRoot(const wchar_t* pattern)
{
    const wchar_t* last = wcsrchr(pattern, L'\\');
    if (!last)
        return false;
    const wchar_t* folder = WithoutDeviceDrive(pattern);
    return folder == last;
}

bool HiddenAtRoot(const WIN32_FIND_DATAW& data)
{
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    for (const wchar_t* name : kEmulatorFolders)
        if (_wcsicmp(data.cFileName, name) == 0)
            return true;
    return false;
}

bool Skipped(const WIN32_FIND_DATAW& data, bool ofRoot)
{
    return IsDotEntry(data) || (ofRoot && HiddenAtRoot(data));
}

// Whether two full host paths name the same place, one closing backslash
// (other than the root's) aside.
bool SamePlace(const wchar_t* a, const wchar_t* b)
{
    size_t la = wcslen(a), lb = wcslen(b);
    if (la > 3 && a[la - 1] == L'\\')
        --la;
    if (lb > 3 && b[lb - 1] == L'\\')
        --lb;
    return la == lb && _wcsnicmp(a, b, la) == 0;
}

// The full host path ("C:\...") of a device path on the device's drive, or false.
bool FullDevicePath(const wchar_t* path, wchar_t (&full)[MAX_PATH])
{
    wchar_t host[MAX_PATH];
    // The empty path is the device's root, as the folder view names it.
    if (!path || !ToHostPath(path[0] ? path : L"\\", host, ARRAYSIZE(host)))
        return false;
    const DWORD length = GetFullPathNameW(host, ARRAYSIZE(full), full, nullptr);
    if (length == 0 || length >= ARRAYSIZE(full))
        return false;
    return (full[0] == L'C' || full[0] == L'c') && full[1] == L':' && full[2] == L'\\';
}

// The folder that holds a full path ("C:\" for an entry of the root).
void HoldingFolder(const wchar_t* full, wchar_t (&folder)[MAX_PATH])
{
    lstrcpynW(folder, full, MAX_PATH);
    size_t length = wcslen(folder);
    if (length > 3 && folder[length - 1] == L'\\')
        folder[--length] = 0;
    wchar_t* last = wcsrchr(folder, L'\\');
    if (last)
        last[last == folder + 2 ? 1 : 0] = 0;
}

}  // namespace

void DeviceInitProcess()
{
    SetCurrentDirectoryW(L"C:\\");
    // Wine keeps the work area per process: every program of the device sets it.
    DeviceSetWorkArea();
}

void ToDevicePath(wchar_t* path)
{
    if (!path)
        return;
    // The device path is never longer than the host's: it fits in place.
    const std::wstring device = DevicePathOfHost(path);
    wmemcpy(path, device.c_str(), device.size() + 1);
}

DWORD DeviceModuleFileName(HMODULE module, wchar_t* buffer, DWORD count)
{
    if (count == 0)
        return 0;
    wchar_t full[MAX_PATH + 1] = {};
    DWORD got = GetModuleFileNameW(module, full, MAX_PATH);
    if (got == 0 || got >= MAX_PATH) {
        buffer[0] = 0;
        return 0;
    }
    ToDevicePath(full);
    lstrcpynW(buffer, full, static_cast<int>(count));
    return static_cast<DWORD>(wcslen(buffer));
}

bool ToHostPath(const wchar_t* devicePath, wchar_t* buffer, size_t count)
{
    if (!devicePath || count == 0)
        return false;
    const std::wstring host = HostPathOfDevice(devicePath);
    if (host.size() + 1 > count) {
        buffer[0] = 0;
        return false;
    }
    wmemcpy(buffer, host.c_str(), host.size() + 1);
    return true;
}

HANDLE DeviceFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data)
{
    // Wine's own folders at the root hold nothing of the device's.
    wchar_t folder[MAX_PATH];
    const size_t folderLength = PatternFolderLength(pattern);
    if (folderLength < ARRAYSIZE(folder)) {
        lstrcpynW(folder, pattern, static_cast<int>(folderLength + 1));
        if (DeviceIsEmulatorFolder(folder)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    ScopedFind search(FindFirstFileW(pattern, data));
    if (!search)
        return INVALID_HANDLE_VALUE;
    const bool ofRoot = PatternSearchesRoot(pattern);
    while (Skipped(*data, ofRoot)) {
        if (!FindNextFileW(search.get(), data)) {
            search.reset();
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    NoteSearch(search.get(), ofRoot);
    return search.release();
}

BOOL DeviceFindNextFile(HANDLE search, WIN32_FIND_DATAW* data)
{
    const bool ofRoot = IsRootSearch(search);
    do {
        if (!FindNextFileW(search, data))
            return FALSE;
    } while (Skipped(*data, ofRoot));
    return TRUE;
}

bool DeviceIsEmulatorFolder(const wchar_t* path)
{
    if (!path)
        return false;
    // A path without a leading backslash counts from the root too: the
    // device has no current folder but its root.
    const wchar_t* at = WithoutDeviceDrive(path);
    while (*at == L'\\')
        ++at;
    size_t length = 0;
    while (at[length] && at[length] != L'\\')
        ++length;
    for (const wchar_t* name : kEmulatorFolders)
        if (wcslen(name) == length && _wcsnicmp(at, name, length) == 0)
            return true;
    return false;
}

bool DeviceIsOwnEntry(const wchar_t* path)
{
    wchar_t full[MAX_PATH];
    if (!FullDevicePath(path, full))
        return false;
    // Wine marks a link to a folder as a reparse point; a link to a file looks
    // like the file itself.
    const DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // What the path resolves to, with every link on its way followed: the
    // path itself for an entry of the device's own, the link's target (on
    // the host's drive Z:, or elsewhere on C:) otherwise. Reading attributes
    // is not held up by another program's sharing mode.
    const ScopedFile handle(CreateFileW(full, FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return false;
    wchar_t resolved[MAX_PATH + 8];
    const DWORD length = GetFinalPathNameByHandleW(handle.get(), resolved, ARRAYSIZE(resolved),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= ARRAYSIZE(resolved))
        return false;
    const wchar_t* place = resolved;
    if (wcsncmp(place, L"\\\\?\\", 4) == 0)
        place += 4;
    return SamePlace(place, full);
}

bool DeviceClaimFile(const wchar_t* path, bool* created)
{
    *created = false;
    wchar_t full[MAX_PATH];
    if (!FullDevicePath(path, full))
        return false;
    if (GetFileAttributesW(full) != INVALID_FILE_ATTRIBUTES)
        return DeviceIsOwnEntry(full);
    wchar_t folder[MAX_PATH];
    HoldingFolder(full, folder);
    if (!DeviceIsOwnEntry(folder))
        return false;
    // A new file fails on any entry of that name, a link leading nowhere
    // included, where a plain create would follow the link and make its
    // target on the host.
    const ScopedFile file(CreateFileW(full, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    *created = true;
    return true;
}

BitmapFault DeviceCheckBitmapFile(const wchar_t* path)
{
    wchar_t host[MAX_PATH];
    if (!ToHostPath(path, host, ARRAYSIZE(host)))
        return BitmapFault::Unreadable;
    const ScopedFile file(CreateFileW(host, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return BitmapFault::Unreadable;
    unsigned char head[kBitmapHeadBytes];
    uint64_t size = 0;
    DWORD got = 0;
    if (!DeviceFileSize(file.get(), &size) || !ReadFile(file.get(), head, sizeof(head), &got, nullptr))
        return BitmapFault::Unreadable;
    return CheckBitmapFile(head, got, size);
}

HBITMAP DeviceLoadDIBitmap(const wchar_t* path)
{
    wchar_t host[MAX_PATH];
    if (!ToHostPath(path, host, ARRAYSIZE(host)))
        return nullptr;
    // The system's loader reads wherever the headers point: only a whole bitmap
    // is handed to it.
    if (DeviceCheckBitmapFile(path) != BitmapFault::None)
        return nullptr;
    return static_cast<HBITMAP>(
        LoadImageW(nullptr, host, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

DWORD_PTR DeviceGetFileInfo(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT flags)
{
    wchar_t host[MAX_PATH];
    if (!ToHostPath(path, host, ARRAYSIZE(host)))
        return 0;
    return SHGetFileInfoW(host, attributes, info, sizeof(*info), flags);
}

void DeviceShowInputPanel(bool)
{
}

DWORD DeviceTopLevelStyle(DWORD style)
{
    // A plain popup: no caption, no border, as the device draws such a window.
    if ((style & ~WS_VISIBLE) == 0)
        return style | WS_POPUP;
    return style;
}

HWND DeviceCreateWindow(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                        void* param)
{
    const bool topLevel = !(style & WS_CHILD);
    if (topLevel) {
        style = DeviceTopLevelStyle(style);
        if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
            x = 0;
            y = 0;
            width = kScreenWidth;
            height = kWorkAreaHeight;
        }
    }
    return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}

void DeviceSetWorkArea()
{
    RECT area = {0, 0, kScreenWidth, kWorkAreaHeight};
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
}

BOOL DeviceGetVersion(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW))
        return FALSE;
    ZeroMemory(info, sizeof(*info));
    info->dwOSVersionInfoSize = sizeof(*info);
    info->dwMajorVersion = overriddenMajorVersion ? overriddenMajorVersion : 3;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 126;
    info->dwPlatformId = 3;  // VER_PLATFORM_WIN32_CE
    return TRUE;
}

void DeviceOverrideMajorVersion(DWORD major)
{
    overriddenMajorVersion = major;
}

bool DeviceIsTrayTap(LPARAM notification)
{
    return notification == WM_LBUTTONDOWN || notification == WM_LBUTTONUP;
}

BOOL DeviceGetMouseMovePoints(POINT* points, UINT count, UINT* got)
{
    if (got)
        *got = 0;
    if (!points || count == 0)
        return FALSE;
    // Where the last input this thread took happened: after a popup menu,
    // the stylus's lift on the chosen entry. The pointer itself may have been
    // moved on since.
    const DWORD position = GetMessagePos();
    points[0].x = static_cast<short>(LOWORD(position)) * kPenUnitsPerPixel;
    points[0].y = static_cast<short>(HIWORD(position)) * kPenUnitsPerPixel;
    if (got)
        *got = 1;
    return TRUE;
}

int DeviceMenuItemCount(HMENU menu)
{
    return GetMenuItemCount(menu);
}

int DeviceMenuString(HMENU menu, UINT item, wchar_t* text, int count, UINT flags)
{
    return GetMenuStringW(menu, item, text, count, flags);
}

BOOL DeviceInsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    return InsertMenuItemW(menu, item, byPosition, info);
}

bool DeviceReplaceFile(const wchar_t* source, const wchar_t* target)
{
    return MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool DeviceFileSize(HANDLE file, uint64_t* size)
{
    // The device's GetFileSize returns the low and high words; a low word of
    // all ones is a size, not a failure, when the last error says so.
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    *size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}
