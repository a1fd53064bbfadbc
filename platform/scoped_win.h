// Owners of the system's handles, one small class each: the handle is given
// back when its owner goes out of scope, on every path out of a function.
// None can be copied; each can be moved, handed over (release) or asked for
// its handle (get). Validity follows what the call that made the handle
// returns on failure: INVALID_HANDLE_VALUE for files and searches, null for
// the rest.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace scoped {

// The common part: Traits gives Handle, Invalid() and Close(Handle).
template <class Traits>
class Owner {
public:
    using Handle = typename Traits::Handle;

    Owner() = default;
    explicit Owner(Handle handle) : handle_(handle) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : handle_(other.release()) {}
    Owner& operator=(Owner&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    bool valid() const { return handle_ != Traits::Invalid(); }
    explicit operator bool() const { return valid(); }
    Handle get() const { return handle_; }

    // Gives the handle away: the owner no longer closes it.
    Handle release() { return std::exchange(handle_, Traits::Invalid()); }

    // Closes the handle held, if any, and takes the new one.
    void reset(Handle handle = Traits::Invalid())
    {
        if (valid())
            Traits::Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::Invalid();
};

struct FileTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct KernelTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct FindTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};

struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};

template <class T>
struct GdiTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

struct MemoryDcTraits {
    using Handle = HDC;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { DeleteDC(h); }
};

struct IconTraits {
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { DestroyIcon(h); }
};

struct ImageListTraits {
    using Handle = HIMAGELIST;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ImageList_Destroy(h); }
};

struct ViewTraits {
    using Handle = void*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { UnmapViewOfFile(h); }
};

}  // namespace scoped

// A file from CreateFileW.
using ScopedFile = scoped::Owner<scoped::FileTraits>;
// A toolhelp snapshot from CreateToolhelp32Snapshot (INVALID_HANDLE_VALUE when
// it failed), closed with CloseHandle as the device's CloseToolhelp32Snapshot
// closes it.
using ScopedSnapshot = scoped::Owner<scoped::FileTraits>;
// A process, thread, event or mapping: null when the call failed.
using ScopedHandle = scoped::Owner<scoped::KernelTraits>;
// A search from FindFirstFileW.
using ScopedFind = scoped::Owner<scoped::FindTraits>;
// A registry key from RegOpenKeyExW or RegCreateKeyExW.
using ScopedRegKey = scoped::Owner<scoped::RegKeyTraits>;
// A GDI object: a pen, brush, font, bitmap or region.
template <class T>
using ScopedGdi = scoped::Owner<scoped::GdiTraits<T>>;
using ScopedPen = ScopedGdi<HPEN>;
using ScopedBrush = ScopedGdi<HBRUSH>;
using ScopedFont = ScopedGdi<HFONT>;
using ScopedBitmap = ScopedGdi<HBITMAP>;
using ScopedRegion = ScopedGdi<HRGN>;
// A DC from CreateCompatibleDC or CreateDCW.
using ScopedMemoryDc = scoped::Owner<scoped::MemoryDcTraits>;
// An icon from CreateIconIndirect, ExtractIconExW or ImageList_GetIcon.
using ScopedIcon = scoped::Owner<scoped::IconTraits>;

// An image list from ImageList_Create.
using ScopedImageList = scoped::Owner<scoped::ImageListTraits>;
// A view of a file mapping from MapViewOfFile.
using ScopedView = scoped::Owner<scoped::ViewTraits>;

// Opens a registry key with the access asked for: not valid when it cannot be
// opened (a missing key, or access refused).
inline ScopedRegKey OpenRegKey(HKEY root, const wchar_t* path, REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS)
        return ScopedRegKey();
    return ScopedRegKey(key);
}

// Closes a handle kept in a plain variable that outlives any scope (the home
// screen's shared state) through its owner, and leaves the variable empty:
// CloseKept<ScopedBrush>(menuBrush).
template <class OwnerType>
void CloseKept(typename OwnerType::Handle& handle)
{
    OwnerType closing(handle);
    handle = OwnerType().get();
}

// A window's DC from GetDC, given back with ReleaseDC. The second form takes
// over a DC of window that another call gave (GetWindowDC).
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ScopedWindowDc(HWND window, HDC dc) : window_(window), dc_(dc) {}
    ~ScopedWindowDc()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    bool valid() const { return dc_ != nullptr; }
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A BeginPaint / EndPaint pair for WM_PAINT.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC get() const { return dc_; }
    const PAINTSTRUCT& info() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    HDC dc_;
};

// Selects a GDI object into a DC for one scope and puts the old one back.
// A null object selects nothing.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
