// Memory files for the 16-bit build: CreateFileW and its companions over a
// table of files, the wide-character functions for UTF-16 wchar_t, the
// device layer's two file calls, and the one-thread stand-ins for the lock,
// the atomic calls and the clock.
#include "host_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "device.h"

// Calls find an open handle in one table and its file in another by path, so bytes written through
// one handle are at once what another handle on that path reads. CreateFileW makes the handle, the
// file calls check it and move its position, and CloseHandle or Reset frees it. Writes, flushes
// and moves also pass through one shared countdown, which lets a caller choose the call at which
// they start to fail. A handle that is not in the table, or a lock released too often, aborts the
// process instead of returning an error. The tables and counters are plain globals with no
// locking.
static_assert(sizeof(wchar_t) == 2, "the 16-bit build runs with -fshort-wchar");

namespace {

struct OpenFile {
    // The key into files, looked up again on each call; no pointer to the File is held.
    std::u16string path;
    // Reads and writes share this position, and it may lie beyond the end of the file.
    size_t at = 0;
    bool write = false;
};

// A file's bytes, which file it is (a new index for each file made; a move
// takes it along) and when it was last written (a count of the writes).
struct File {
    std::vector<uint8_t> bytes;
    DWORD index = 0;
    DWORD written = 0;
};

std::map<std::u16string, File> files;
// Owns the OpenFile objects; the HANDLE given out is the object's own address.
std::set<OpenFile*> handles;
DWORD lastError = 0;
// 0 means no failure is set, 1 means calls fail now, and a larger n lets n - 1 more calls succeed.
unsigned failCountdown = 0;
// Reset leaves these running, so an index or write count is not handed out again in the next case.
DWORD filesMade = 0, writes = 0;
DWORD ticks = 0;  // GetTickCount's milliseconds

// An existing file at the path is replaced by an empty one with a new index, so it counts as
// another file.
File& Made(const std::u16string& path)
{
    File& file = files[path];
    file = File();
    file.index = ++filesMade;
    file.written = ++writes;
    return file;
}

// A file open by some handle cannot be moved over or away, as on the device.
bool InUse(const std::u16string& path)
{
    for (const OpenFile* file : handles) {
        if (file->path == path)
            return true;
    }
    return false;
}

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
    // The count stops at 1 and stays there, so failures last until it is set again. From 3, two
    // calls succeed (3 to 2, 2 to 1), then the third and later ones fail.
    if (failCountdown > 1) {
        --failCountdown;
        return true;
    }
    return false;
}

OpenFile* Open(HANDLE handle)
{
    OpenFile* file = static_cast<OpenFile*>(handle);
    // Looks the address up before anything reads through it, so a stale pointer or
    // INVALID_HANDLE_VALUE is caught without being dereferenced.
    if (handles.count(file) == 0)
        std::abort();  // a handle used after closing, or never opened
    return file;
}

}  // namespace

namespace hostfiles {

// Handles still open are freed here, so using one afterwards aborts in Open.
void Reset()
{
    files.clear();
    for (OpenFile* file : handles)
        delete file;
    handles.clear();
    failCountdown = 0;
    lastError = 0;
}

void Put(const std::u16string& path, const std::vector<uint8_t>& bytes) { Made(path).bytes = bytes; }

bool Get(const std::u16string& path, std::vector<uint8_t>* bytes)
{
    const auto found = files.find(path);
    if (found == files.end())
        return false;
    *bytes = found->second.bytes;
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
    if (!exists)
        Made(key);
    else if (disposition == CREATE_ALWAYS) {
        // Truncating keeps the file's index, since it is still the same file, but counts as a
        // write. It does not use up the failure countdown.
        files[key].bytes.clear();
        files[key].written = ++writes;
    }
    // The call still succeeds here; the code only tells the caller that the file was there before.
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
    const std::vector<uint8_t>& bytes = files[file->path].bytes;
    // A position at or past the end reads 0 bytes and still returns TRUE, and testing it first
    // keeps the subtraction from wrapping. With 10 bytes, position 8 and size 4, got is 2.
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
    // The access test comes first, so a write on a read-only handle leaves the countdown alone. A
    // refused write changes neither bytes nor position.
    if (!file->write || !Succeeds()) {
        lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    File& written = files[file->path];
    written.written = ++writes;
    std::vector<uint8_t>& bytes = written.bytes;
    // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte file make
    // it 12 long, with bytes 4 to 9 zero. A write inside the file keeps its length.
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
    size->QuadPart = static_cast<int64_t>(files[Open(handle)->path].bytes.size());
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method)
{
    OpenFile* file = Open(handle);
    int64_t to = distance;
    // With a high half given, the low half is taken as unsigned so that its top bit is not spread
    // upwards: high 1 and low -1 give 0x1FFFFFFFF. Without one, distance is signed, and a negative
    // value is refused below.
    if (distanceHigh)
        to = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32 |
                                  static_cast<uint32_t>(distance));
    if (method != FILE_BEGIN) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    if (to < 0) {
        lastError = ERROR_NEGATIVE_SEEK;
        return INVALID_SET_FILE_POINTER;
    }
    file->at = static_cast<size_t>(to);
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(to) >> 32);
    // A valid low half can equal INVALID_SET_FILE_POINTER, so callers need this cleared code to
    // tell success from failure.
    lastError = NO_ERROR;
    return static_cast<DWORD>(to);
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info)
{
    const File& file = files[Open(handle)->path];
    *info = BY_HANDLE_FILE_INFORMATION();
    info->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The write count stands in for a time: it grows with each write, so two writes in the same
    // instant still differ.
    info->ftLastWriteTime.dwLowDateTime = file.written;
    info->dwVolumeSerialNumber = 1;
    const uint64_t size = file.bytes.size();
    info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info->nFileSizeLow = static_cast<DWORD>(size);
    info->nNumberOfLinks = 1;
    info->nFileIndexLow = file.index;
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
    // Refusals that do not depend on the countdown are tested before Succeeds, so a move refused
    // for them does not use it up.
    if (InUse(source) || InUse(target)) {
        lastError = ERROR_SHARING_VIOLATION;
        return FALSE;
    }
    if ((files.count(target) && !(flags & MOVEFILE_REPLACE_EXISTING)) || !Succeeds()) {
        lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    // The contents are taken out before the erase, which ends the iterator's life. Erasing before
    // storing also keeps the file when source and target are the same path.
    File moved = std::move(found->second);
    files.erase(found);
    files[target] = std::move(moved);
    return TRUE;
}

HLOCAL LocalAlloc(DWORD flags, size_t size)
{
    // A size of 0 is raised to 1, so that a null result means only that memory ran out.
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

// ---------------------------------------------------------------- one thread

void InitializeCriticalSection(CRITICAL_SECTION* section) { section->entered = 0; }

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    if (section->entered)
        std::abort();  // deleted while held
}

void EnterCriticalSection(CRITICAL_SECTION* section) { ++section->entered; }

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    // The test sees the count before the decrement: leaving at 1 gives 0, leaving at 0 aborts.
    if (section->entered-- <= 0)
        std::abort();  // left more often than entered
}

LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    const LONG before = *target;
    *target = value;
    return before;
}

LONG InterlockedExchangeAdd(volatile LONG* target, LONG value)
{
    const LONG before = *target;
    *target = static_cast<LONG>(static_cast<uint32_t>(before) + static_cast<uint32_t>(value));
    return before;
}

DWORD GetCurrentThreadId() { return 1; }

void Sleep(DWORD milliseconds) { ticks += milliseconds; }

DWORD GetTickCount() { return ticks; }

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
    // The loop tests after copying, so the terminator is copied too.
    size_t n = 0;
    do
        to[n] = from[n];
    while (from[n++]);
    return to;
}

wchar_t* host_wcsncpy(wchar_t* to, const wchar_t* from, size_t count)
{
    // Pads the rest with zeros, but writes no terminator when from has count or more characters:
    // "abc" with count 3 fills all three places.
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
    // The terminator is compared as well, so a search for 0 returns the end of the string.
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

// Letters are folded to lower case, which also settles the order: '_' (0x5F) sorts before 'A',
// compared as 'a' (0x61).
int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b) {
        uint16_t x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

wchar_t* host_wmemcpy(wchar_t* to, const wchar_t* from, size_t count)
{
    // memcpy must not be given null pointers even for 0 bytes, so an empty copy skips it.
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
    // Zeros do not end the comparison; all count characters are compared, as unsigned values.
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
    // The cast to const picks the overload above; without it this function would call itself
    // forever.
    return const_cast<wchar_t*>(host_wmemchr(const_cast<const wchar_t*>(s), c, count));
}
