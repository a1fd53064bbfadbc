#include "device.h"

#include <cwchar>

#include "bitmap_file.h"

namespace {

DWORD overriddenMajorVersion = 0;

bool IsDotEntry(const WIN32_FIND_DATAW& data)
{
    const wchar_t* n = data.cFileName;
    return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0));
}

bool HasDrive(const wchar_t* path)
{
    return path[0] != 0 && path[1] == L':';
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
    if (!path || !HasDrive(path))
        return;
    size_t length = wcslen(path);
    if (length == 2) {
        // "C:" alone is the device's root.
        path[0] = L'\\';
        path[1] = 0;
        return;
    }
    memmove(path, path + 2, (length - 1) * sizeof(wchar_t));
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
    const bool needsDrive = devicePath[0] == L'\\' && devicePath[1] != L'\\';
    const size_t length = wcslen(devicePath) + (needsDrive ? 2 : 0);
    if (length + 1 > count) {
        buffer[0] = 0;
        return false;
    }
    if (needsDrive) {
        buffer[0] = L'C';
        buffer[1] = L':';
        wcscpy(buffer + 2, devicePath);
    } else {
        wcscpy(buffer, devicePath);
    }
    return true;
}

HANDLE DeviceFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data)
{
    HANDLE search = FindFirstFileW(pattern, data);
    if (search == INVALID_HANDLE_VALUE)
        return search;
    while (IsDotEntry(*data)) {
        if (!FindNextFileW(search, data)) {
            FindClose(search);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    return search;
}

BOOL DeviceFindNextFile(HANDLE search, WIN32_FIND_DATAW* data)
{
    do {
        if (!FindNextFileW(search, data))
            return FALSE;
    } while (IsDotEntry(*data));
    return TRUE;
}

BitmapFault DeviceCheckBitmapFile(const wchar_t* path)
{
    wchar_t host[MAX_PATH];
    if (!ToHostPath(path, host, ARRAYSIZE(host)))
        return BitmapFault::Unreadable;
    HANDLE file = CreateFileW(host, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return BitmapFault::Unreadable;
    unsigned char head[kBitmapHeadBytes];
    LARGE_INTEGER size;
    DWORD got = 0;
    const bool read = GetFileSizeEx(file, &size) && ReadFile(file, head, sizeof(head), &got, nullptr);
    CloseHandle(file);
    if (!read)
        return BitmapFault::Unreadable;
    return CheckBitmapFile(head, got, static_cast<uint64_t>(size.QuadPart));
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

bool DeviceReplaceFile(const wchar_t* source, const wchar_t* target)
{
    return MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
