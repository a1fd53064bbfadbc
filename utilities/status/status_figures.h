// What the status viewer shows, gathered and formatted apart from its dialog:
// memory and storage figures, and the process and module snapshots.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace status {

// The figure names of each page, one per line, and the text of a storage
// folder that cannot be queried.
extern const wchar_t kMemoryCaptions[];
extern const wchar_t kStorageCaptions[];
extern const wchar_t kNotAvailable[];

// "%d KB\n%d KB\n%d%%": total and available physical memory in KB (bytes
// shifted right by 10, truncated) and the load in percent.
std::wstring MemoryFigures(DWORD totalBytes, DWORD availableBytes, DWORD loadPercent);
// The device's physical memory, now.
std::wstring CurrentMemoryFigures();

// "%ld KB\n%ld KB": total bytes and bytes free to the caller, each shifted right
// by 10 and cut to its low 32 bits.
std::wstring StorageFigures(ULONGLONG totalBytes, ULONGLONG freeBytes);
// The figures of the storage that holds folder, or "NA\nNA" when it cannot be
// queried (no card inserted, folder missing).
std::wstring FolderFigures(const wchar_t* folder);

// The name a process is listed by: the part of its program path after the last
// backslash, or the whole name when it holds none.
std::wstring ProcessDisplayName(const wchar_t* exeFile);

struct ProcessRow {
    std::wstring name;  // ProcessDisplayName of the program
    DWORD threads = 0;
    DWORD id = 0;
};

// The running processes in snapshot order, however many there are. False when
// no snapshot could be taken (rows then empty).
bool TakeProcessSnapshot(std::vector<ProcessRow>* rows);

// The module names of one process in snapshot order. False when no snapshot
// could be taken (names then empty).
bool TakeModuleSnapshot(DWORD processId, std::vector<std::wstring>* names);

// Asks the system to end the process with exit code 0. Whether it could is not
// reported: the caller refills its list either way.
void StopProcess(DWORD processId);

}  // namespace status
