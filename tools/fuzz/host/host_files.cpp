// Memory files for the 16-bit build: CreateFileW and its companions over a
// table of files, the wide-character functions for UTF-16 wchar_t, and the
// device layer's two file calls.
#include "host_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "device.h"

static_assert(sizeof(wchar_t) == 2, "the 16-bit build runs with -fshort-wchar");

namespace {

struct OpenFile {
    std::u16string path;
    size_t at = 0;
    bool write = false;
};

std::map<std::u16string, std::vector<uint8_t>> files;
std::set<OpenFile*> handles;
DWORD lastError = 0;
unsigned failCountdown = 0;

std::u16string Key(const wchar_t* path)
{
    std::u16string key;
    for (; *path; ++path)
        key.push_back(static_cast<char16_t>(*path));
    return key;
}

// One write, flush or move: false once the countdown has run out.
bool Succeeds()
{
    if (failCountdown == 0)
        return true;
    if (failCountdown > 1) {
        --failCountdown;
        return true;
    }
    return false;
}

OpenFile* Open(HANDLE handle)
{
    OpenFile* file = static_cast<OpenFile*>(handle);
    if (handles.count(file) == 0)
        std::abort();  // a handle used after closing, or never opened
    return file;
}

}  // namespace

namespace hostfiles {

void Reset()
{
    files.clear();
    for (OpenFile* file : handles)
        delete file;
    handles.clear();
    failCountdown = 0;
    lastError = 0;
}

void Put(const std::u16string& path, const std::vector<uint8_t>& bytes) { files[path] = bytes; }

bool Get(const std::u16string& path, std::vector<uint8_t>* bytes)
{
    const auto found = files.find(path);
    if (found == files.end())
        return false;
    *bytes = found->second;
    return true;
}

size_t Count() { return files.size(); }
size_t OpenHandles() { return handles.size(); }
void FailFrom(unsigned countdown) { failCountdown = countdown; }

}  // namespace hostfiles

DWORD GetLastError() { return lastError; }

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE)
{
    const std::u16string key = Key(path);
    const bool exists = files.count(key) != 0;
    lastError = 0;
    if (!exists && disposition == OPEN_EXISTING) {
        lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_ALWAYS)
        files[key].clear();
    else if (!exists)
        files[key];
    if (exists && disposition != OPEN_EXISTING)
        lastError = ERROR_ALREADY_EXISTS;
    OpenFile* file = new OpenFile;
    file->path = key;
    file->write = (access & GENERIC_WRITE) != 0;
    handles.insert(file);
    return file;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* done, void*)
{
    OpenFile* file = Open(handle);
    const std::vector<uint8_t>& bytes = files[file->path];
    const size_t got = file->at >= bytes.size() ? 0 : std::min<size_t>(size, bytes.size() - file->at);
    if (got)
        std::memcpy(buffer, bytes.data() + file->at, got);
    file->at += got;
    *done = static_cast<DWORD>(got);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* done, void*)
{
    OpenFile* file = Open(handle);
    *done = 0;
    if (!file->write || !Succeeds()) {
        lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    std::vector<uint8_t>& bytes = files[file->path];
    if (bytes.size() < file->at + size)
        bytes.resize(file->at + size);
    if (size)
        std::memcpy(bytes.data() + file->at, buffer, size);
    file->at += size;
    *done = size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    Open(handle);
    return Succeeds();
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size)
{
    size->QuadPart = static_cast<int64_t>(files[Open(handle)->path].size());
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    OpenFile* file = Open(handle);
    handles.erase(file);
    delete file;
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    return files.erase(Key(path)) != 0;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    const std::u16string source = Key(from), target = Key(to);
    const auto found = files.find(source);
    if (found == files.end()) {
        lastError = ERROR_FILE_NOT_FOUND;
        return FALSE;
    }
    if ((files.count(target) && !(flags & MOVEFILE_REPLACE_EXISTING)) || !Succeeds()) {
        lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    std::vector<uint8_t> bytes = std::move(found->second);
    files.erase(found);
    files[target] = std::move(bytes);
    return TRUE;
}

HLOCAL LocalAlloc(DWORD flags, size_t size)
{
    return (flags & LPTR) ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
}

HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}

bool DeviceReplaceFile(const wchar_t* source, const wchar_t* target)
{
    return MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool DeviceFileSize(HANDLE file, uint64_t* size)
{
    LARGE_INTEGER large;
    if (!GetFileSizeEx(file, &large))
        return false;
    *size = static_cast<uint64_t>(large.QuadPart);
    return true;
}

// ---------------------------------------------------------------- UTF-16 wide characters

size_t host_wcslen(const wchar_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

size_t host_wcsnlen(const wchar_t* s, size_t count)
{
    size_t n = 0;
    while (n < count && s[n])
        ++n;
    return n;
}

wchar_t* host_wcscpy(wchar_t* to, const wchar_t* from)
{
    size_t n = 0;
    do
        to[n] = from[n];
    while (from[n++]);
    return to;
}

wchar_t* host_wcsncpy(wchar_t* to, const wchar_t* from, size_t count)
{
    size_t n = 0;
    for (; n < count && from[n]; ++n)
        to[n] = from[n];
    for (; n < count; ++n)
        to[n] = 0;
    return to;
}

const wchar_t* host_wcsrchr(const wchar_t* s, wchar_t c)
{
    const wchar_t* last = nullptr;
    do
        if (*s == c)
            last = s;
    while (*s++);
    return last;
}

wchar_t* host_wcsrchr(wchar_t* s, wchar_t c) { return const_cast<wchar_t*>(host_wcsrchr(const_cast<const wchar_t*>(s), c)); }

const wchar_t* host_wcschr(const wchar_t* s, wchar_t c)
{
    do
        if (*s == c)
            return s;
    while (*s++);
    return nullptr;
}

wchar_t* host_wcschr(wchar_t* s, wchar_t c) { return const_cast<wchar_t*>(host_wcschr(const_cast<const wchar_t*>(s), c)); }

int host_wcscmp(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b) {
        if (*a != *b)
            return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
        if (!*a)
            return 0;
    }
}

wchar_t* host_wmemcpy(wchar_t* to, const wchar_t* from, size_t count)
{
    if (count)
        std::memcpy(to, from, count * sizeof(wchar_t));
    return to;
}

wchar_t* host_wmemmove(wchar_t* to, const wchar_t* from, size_t count)
{
    if (count)
        std::memmove(to, from, count * sizeof(wchar_t));
    return to;
}

wchar_t* host_wmemset(wchar_t* to, wchar_t c, size_t count)
{
    for (size_t n = 0; n < count; ++n)
        to[n] = c;
    return to;
}

int host_wmemcmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    for (size_t n = 0; n < count; ++n) {
        if (a[n] != b[n])
            return static_cast<uint16_t>(a[n]) < static_cast<uint16_t>(b[n]) ? -1 : 1;
    }
    return 0;
}

const wchar_t* host_wmemchr(const wchar_t* s, wchar_t c, size_t count)
{
    for (size_t n = 0; n < count; ++n) {
        if (s[n] == c)
            return s + n;
    }
    return nullptr;
}

wchar_t* host_wmemchr(wchar_t* s, wchar_t c, size_t count)
{
    return const_cast<wchar_t*>(host_wmemchr(const_cast<const wchar_t*>(s), c, count));
}
