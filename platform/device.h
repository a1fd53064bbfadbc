// The device layer: the few places where the desktop Win32 that runs the
// emulated device differs from the pocket computer's system. Everything that
// knows the code does not run on the device itself lives behind these calls.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <commdlg.h>
#include <cstddef>
#include <cstdint>

#include "bitmap_file.h"

// Sets up a process of the device: current folder at the device's root, so that
// paths without a drive ("\Nand Disk\...") always name the device's files, and
// the device's work area above its task bar.
void DeviceInitProcess();

// Device paths have no drive letter. Turns "C:\x" into "\x" in place; a path
// on another drive stays as it is (DevicePathOfHost, host_path.h).
void ToDevicePath(wchar_t* path);

// Full path of a module as the device names it (no drive letter), cut to count
// characters including the terminator. Returns the length.
DWORD DeviceModuleFileName(HMODULE module, wchar_t* buffer, DWORD count);

// The desktop's shell calls want a drive: "\x" becomes "C:\x" (HostPathOfDevice,
// host_path.h). Returns false when it does not fit.
bool ToHostPath(const wchar_t* devicePath, wchar_t* buffer, size_t count);

// Directory searches as on the device: "." and ".." are never returned, the
// device's root lists the device's folders but not the emulator's own (see
// DeviceIsEmulatorFolder), and nothing inside those is found.
HANDLE DeviceFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL DeviceFindNextFile(HANDLE search, WIN32_FIND_DATAW* data);

// Whether a device path lies in one of the folders that Wine keeps at the
// device's root for itself ("\users", "\ProgramData", "\Program Files"): the
// device has no such folders, so they are neither listed nor entered.
bool DeviceIsEmulatorFolder(const wchar_t* path);

// Whether path names a file or folder of the device itself: it exists on the
// device's drive and is reached without passing through a link. The emulated
// device's drive is a host folder in which a symbolic link may lead anywhere
// on the host; Wine shows such a link as the file or folder it leads to, and
// every file call on it (delete, remove, move, attributes) acts on that
// target. The file operations act only on paths for which this holds.
bool DeviceIsOwnEntry(const wchar_t* path);

// Readies path for a file to be written there (a copy or a new file) without
// reaching outside the device: an entry of the device's own that holds the name
// stays for the writer to replace; a free name in a folder of the device's own
// gets an empty file, which a link holding the name (also one that leads
// nowhere) refuses. created tells whether that empty file was made, so that a
// writer that then fails can remove it. False when nothing may be written.
bool DeviceClaimFile(const wchar_t* path, bool* created);

// A device-independent bitmap loaded from a .bmp file, or null: also for a
// file that fails DeviceCheckBitmapFile, which the system's loader would read
// past its end.
HBITMAP DeviceLoadDIBitmap(const wchar_t* path);

// Whether the .bmp file at path is a whole bitmap (BitmapFault::None), or why not.
BitmapFault DeviceCheckBitmapFile(const wchar_t* path);

// System image list information for a device path.
DWORD_PTR DeviceGetFileInfo(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT flags);

// Shows or hides the input panel; the emulated device has none.
void DeviceShowInputPanel(bool show);

// A top-level window styled WS_VISIBLE alone has no caption on the device; on the
// desktop it would get one. Returns the style to create it with.
DWORD DeviceTopLevelStyle(DWORD style);

// CreateWindowExW as the device does it: a top-level window of style WS_VISIBLE
// alone is a plain one without caption, and CW_USEDEFAULT places a top-level
// window over the whole work area.
HWND DeviceCreateWindow(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                        void* param);

// The device's work area above its task bar.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kWorkAreaHeight = 294;
void DeviceSetWorkArea();

// The device reports its system as Windows CE 3.0. Tests may pretend another
// major version.
BOOL DeviceGetVersion(OSVERSIONINFOW* info);
void DeviceOverrideMajorVersion(DWORD major);

// The device's task bar reports taps on its icons, never the pen merely passing
// over them.
bool DeviceIsTrayTap(LPARAM notification);

// The stylus's latest position as the device's GetMouseMovePoints reports it:
// screen coordinates at the touch panel's resolution, kPenUnitsPerPixel units
// to the pixel. The emulated device keeps no trail: one point, that of the
// last input the calling thread took.
constexpr LONG kPenUnitsPerPixel = 4;
BOOL DeviceGetMouseMovePoints(POINT* points, UINT count, UINT* got);

// The device's own file picker, sized for its screen, with GetOpenFileNameW's
// contract.
BOOL DeviceGetOpenFileName(OPENFILENAMEW* request);

// The device's own message box, sized for its screen and centred on its work
// area, with MessageBoxW's contract (message_box.cpp).
int DeviceMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Menus: the device's user32 counts a menu's entries, reads an entry's text
// and inserts a described entry only through GetMenuItemInfoW, InsertMenuW
// and SetMenuItemInfoW; on the desktop these are GetMenuItemCount,
// GetMenuStringW and InsertMenuItemW, with their contracts.
int DeviceMenuItemCount(HMENU menu);
int DeviceMenuString(HMENU menu, UINT item, wchar_t* text, int count, UINT flags);
BOOL DeviceInsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);

// Replaces target by the complete file source in one step, so that a reader
// sees either the old or the new content, never half of it.
bool DeviceReplaceFile(const wchar_t* source, const wchar_t* target);

// The size in bytes of an open file. False when the system cannot tell.
bool DeviceFileSize(HANDLE file, uint64_t* size);
