/*
 * Turns system queries into ready text or plain rows, so that the dialog only has to display them.
 * The Current and Folder functions query and then pass raw byte counts to the formatting
 * functions. Both snapshot functions work alike: they clear the output, take a snapshot through
 * the shared helper and copy one entry at a time until the walk ends. The scoped handle closes the
 * snapshot on each way out.
 */
#include "status_figures.h"

#include <tlhelp32.h>

#include <cwchar>

#include "scoped_win.h"

namespace status {

// The line breaks pair each caption with a line of the values text beside it, so the order and
// number of lines must match MemoryFigures.
const wchar_t kMemoryCaptions[] = L"Total Memory:\nAvailable Memory:\nUsage:";
const wchar_t kStorageCaptions[] = L"Total:\nAvailable:";
const wchar_t kNotAvailable[] = L"NA\nNA";

namespace {

// A toolhelp snapshot, closed whichever way the walk ends; not valid when it
// could not be taken (a null answer counts as such).
ScopedSnapshot TakeSnapshot(DWORD what, DWORD processId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(what, processId);
    return ScopedSnapshot(snapshot ? snapshot : INVALID_HANDLE_VALUE);
}

// Toolhelp's names are fixed arrays that it fills; a name that somehow fills
// its array is still read only up to the array's end.
std::wstring BoundedText(const wchar_t* text, size_t count)
{
    size_t length = 0;
    // The count is tested first, so text[count] is never read.
    while (length < count && text[length] != L'\0')
        ++length;
    return std::wstring(text, length);
}

}  // namespace

std::wstring MemoryFigures(DWORD totalBytes, DWORD availableBytes, DWORD loadPercent)
{
    wchar_t text[64] = {};
    // Even 4294967295 bytes shift down to 4194303 KB, which fits a positive int; 65536000 bytes
    // give "64000 KB".
    std::swprintf(text, ARRAYSIZE(text), L"%d KB\n%d KB\n%d%%", static_cast<int>(totalBytes >> 10),
                  static_cast<int>(availableBytes >> 10), static_cast<int>(loadPercent));
    return text;
}

std::wstring CurrentMemoryFigures()
{
    MEMORYSTATUS memory = {};
    // The system expects the structure's size to be filled in before the call.
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    return MemoryFigures(static_cast<DWORD>(memory.dwTotalPhys), static_cast<DWORD>(memory.dwAvailPhys),
                         memory.dwMemoryLoad);
}

std::wstring StorageFigures(ULONGLONG totalBytes, ULONGLONG freeBytes)
{
    wchar_t text[64] = {};
    // The shift comes before the cut to 32 bits: 8 GB is 8589934592 bytes and gives 8388608 KB,
    // while cutting first would give 0.
    std::swprintf(text, ARRAYSIZE(text), L"%ld KB\n%ld KB", static_cast<long>(static_cast<DWORD>(totalBytes >> 10)),
                  static_cast<long>(static_cast<DWORD>(freeBytes >> 10)));
    return text;
}

std::wstring FolderFigures(const wchar_t* folder)
{
    ULARGE_INTEGER freeToCaller = {}, total = {}, totalFree = {};
    if (!GetDiskFreeSpaceExW(folder, &freeToCaller, &total, &totalFree))
        return kNotAvailable;
    // Uses the space free to the caller, which can be less than the total free space where quotas
    // apply.
    return StorageFigures(total.QuadPart, freeToCaller.QuadPart);
}

std::wstring ProcessDisplayName(const wchar_t* exeFile)
{
    const wchar_t* name = std::wcsrchr(exeFile, L'\\');
    // "\Windows\app.exe" gives "app.exe", and a path that ends in a backslash gives an empty name.
    return name ? name + 1 : exeFile;
}

bool TakeProcessSnapshot(std::vector<ProcessRow>* rows)
{
    rows->clear();
    const ScopedSnapshot snapshot = TakeSnapshot(TH32CS_SNAPPROCESS, 0);
    if (!snapshot.valid())
        return false;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize is set; it is set again after each entry so that the
    // next call also sees the full size.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        ProcessRow row;
        // The bounded copy is a temporary that lives until the end of this statement, long enough
        // for the display name to be copied out of it.
        row.name = ProcessDisplayName(BoundedText(entry.szExeFile, ARRAYSIZE(entry.szExeFile)).c_str());
        row.threads = entry.cntThreads;
        row.id = entry.th32ProcessID;
        rows->push_back(row);
        entry.dwSize = sizeof(entry);
    }
    // A walk that yields no entry still counts as success, with rows empty; only a snapshot that
    // could not be taken returns false.
    return true;
}

bool TakeModuleSnapshot(DWORD processId, std::vector<std::wstring>* names)
{
    names->clear();
    const ScopedSnapshot snapshot = TakeSnapshot(TH32CS_SNAPMODULE, processId);
    if (!snapshot.valid())
        return false;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry)) {
        // szModule holds the module's name without its path, so it needs no ProcessDisplayName.
        names->push_back(BoundedText(entry.szModule, ARRAYSIZE(entry.szModule)));
        entry.dwSize = sizeof(entry);
    }
    return true;
}

void StopProcess(DWORD processId)
{
    // The device ignores the access rights; the desktop grants termination
    // only when it is asked for.
    ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    // OpenProcess gives null when the process has already ended or access is refused, and the
    // request is then dropped silently.
    if (process)
        TerminateProcess(process.get(), 0);
}

}  // namespace status
