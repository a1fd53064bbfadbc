/*
 * Sets up a per-process folder on the device's disk, runs and finds probe programs there, and
 * cleans up after them. PrepareTestFolder comes first, since it copies the programs that Start,
 * ProcessesOf and EndProbes then deal with; RemoveTestFolder comes last and ends the probes before
 * it deletes their files. Between the two, tests and probes talk through files: WaitFor polls a
 * condition while it keeps messages flowing, and WaitForText builds on it to fetch what a probe
 * wrote. The only state kept between calls is whether the disk folder was made here.
 * DefaultValueGuard stands apart and undoes registry changes when it is destroyed.
 */
#include "device_support.h"

#include <tlhelp32.h>

namespace devicetest {

std::wstring FolderDevice() {
    return L"\\Nand Disk\\CoshTest" + std::to_wstring(GetCurrentProcessId());
}

std::wstring FolderHost() {
    // The device path already starts with a backslash, so putting the drive in front gives a full
    // path.
    return L"C:" + FolderDevice();
}

namespace {

const wchar_t kNandDisk[] = L"C:\\Nand Disk";
// Set only when PrepareTestFolder itself creates the folder, so that RemoveTestFolder leaves one
// that was there before alone.
bool madeNandDisk = false;

const wchar_t* const kCopied[] = {L"coshprobe.exe", L"coshspare.exe", L"COShellApi.dll"};

// Works depth first, because RemoveDirectoryW only removes an empty folder. Failures are not
// reported; whatever cannot be deleted stays, and so do the folders above it.
void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following these two entries would recurse into the same folder or its parent.
            if (name == L"." || name == L"..") {
                continue;
            }
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &data));
        // Closed before the folder is removed, since an open search can keep the folder in use.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    std::wstring folder(path, length);
    // Keeps the last backslash: "C:\t\a.exe" gives "C:\t\". If the name could not be read, length
    // is 0, find_last_of gives npos, npos + 1 wraps to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool PrepareTestFolder() {
    if (GetFileAttributesW(kNandDisk) == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(kNandDisk, nullptr)) {
            return false;
        }
        madeNandDisk = true;
    }
    // The result is not checked, because the folder may be left from an earlier process with the
    // same id. If it is really missing, the first copy fails and reports that.
    CreateDirectoryW(FolderHost().c_str(), nullptr);
    const std::wstring from = ProgramFolder();
    for (const wchar_t* name : kCopied) {
        // FALSE lets the copy overwrite a file of that name, so old copies are replaced.
        if (!CopyFileW((from + name).c_str(), (FolderHost() + L"\\" + name).c_str(), FALSE)) {
            return false;
        }
    }
    return true;
}

void RemoveTestFolder() {
    // Must come first: the program file of a running process cannot be deleted.
    EndProbes();
    DeleteTree(FolderHost());
    if (madeNandDisk) {
        // Does nothing while the folder still has entries, so the test folder of another process
        // running side by side survives.
        RemoveDirectoryW(kNandDisk);
        madeNandDisk = false;
    }
}

// The condition runs on the calling thread, at least once even with a timeout of 0, and about
// every 50 ms or sooner when messages arrive.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) {
            return true;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 0x20, or 32 ms.
        if (GetTickCount() - start > timeoutMs) {
            // One last look, in case the condition came true after the check above.
            return condition();
        }
        // Let messages sent to this thread's windows through while waiting.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DeleteIfPresent(const std::wstring& path) {
    // A file that is not there counts as success.
    return !FileExists(path) || DeleteFileW(path.c_str());
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    return ok && written == bytes.size();
}

bool ReadText(const std::wstring& path, std::wstring* text) {
    // Full sharing, so that reading does not stop another process from writing, renaming or
    // deleting the file at the same time.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD size = GetFileSize(file, nullptr);
    std::wstring content(size / sizeof(wchar_t), L'\0');
    DWORD got = 0;
    // An empty file is a success with empty text, and needs no read.
    BOOL ok = size == 0 || ReadFile(file, &content[0], size, &got, nullptr);
    CloseHandle(file);
    if (!ok) {
        return false;
    }
    content.resize(got / sizeof(wchar_t));
    *text = content;
    return true;
}

std::wstring WaitForText(const std::wstring& path) {
    std::wstring text;
    // ReadText assigns the text only when it succeeds, so after a timeout it is still empty. A
    // caller cannot tell that from an empty file.
    WaitFor([&] { return ReadText(path, &text); });
    return text;
}

void DeleteProbeOutput(const std::wstring& output) {
    // These mirror the names the probe appends to its output path. One added there needs an entry
    // here, or old output would be taken for new.
    for (const wchar_t* suffix : {L"", L".b000", L".b000-failed", L".closed", L".marker"}) {
        DeleteIfPresent(output + suffix);
    }
}

std::vector<DWORD> ProcessesOf(const std::wstring& folder, const wchar_t* name) {
    std::vector<DWORD> found;
    // The folder must come without a trailing backslash, so the result of ProgramFolder does not
    // fit as it is.
    const std::wstring wanted = folder + L"\\" + name;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return found;
    }
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is filled in.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // The snapshot holds just the file name, so this cheap test comes first and only matching
        // processes are opened for their full path.
        if (lstrcmpiW(entry.szExeFile, name) != 0) {
            continue;
        }
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        // The process may have ended since the snapshot, or may not be open to this user; either
        // way it is passed over.
        if (!process) {
            continue;
        }
        wchar_t image[MAX_PATH];
        // Set again for each process, because the query overwrites it with the length it found.
        DWORD length = ARRAYSIZE(image);
        if (QueryFullProcessImageNameW(process, 0, image, &length) && lstrcmpiW(image, wanted.c_str()) == 0) {
            found.push_back(entry.th32ProcessID);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

void EndProbes() {
    for (const wchar_t* name : {L"coshprobe.exe", L"coshspare.exe"}) {
        for (DWORD id : ProcessesOf(FolderHost(), name)) {
            HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
            if (process) {
                TerminateProcess(process, 9);
                // TerminateProcess returns before the process is gone, and its program file stays
                // locked until then. The wait is what needs the SYNCHRONIZE right above.
                WaitForSingleObject(process, kWaitMs);
                CloseHandle(process);
            }
        }
    }
}

namespace {

// Carries the wanted process into the EnumWindows callback and the window found back out.
struct WindowSearch {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[32];
    if (owner == search->processId && GetWindow(window, GW_OWNER) == nullptr &&
        GetClassNameW(window, name, ARRAYSIZE(name)) && lstrcmpW(name, L"CoshProbe") == 0) {
        search->window = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND MainWindowOf(DWORD processId) {
    WindowSearch search = {processId, nullptr};
    // EnumWindows also returns FALSE when the callback stops it, so its result says nothing here;
    // the window stays null when none matched.
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// On success the caller owns both handles in process and must close them.
bool Start(const std::wstring& program, const std::wstring& parameters, PROCESS_INFORMATION* process) {
    // The quotes mark where the program name ends, so that a path with spaces is not split and the
    // program receives just the parameters.
    std::wstring line = L"\"" + program + L"\" " + parameters;
    // CreateProcessW may write into the command line, so it gets a writable copy with its own
    // terminator.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\", &startup,
                          process) != FALSE;
}

DefaultValueGuard::DefaultValueGuard(HKEY root, const std::wstring& path) : root_(root), path_(path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD bytes = 0;
        // The first query yields the type and size, the second fills the buffer. If the key or its
        // default value is missing, hadValue_ stays false and the destructor removes the value
        // instead of restoring it.
        if (RegQueryValueExW(key, nullptr, nullptr, &type_, nullptr, &bytes) == ERROR_SUCCESS) {
            data_.resize(bytes);
            hadValue_ = RegQueryValueExW(key, nullptr, nullptr, &type_, data_.data(), &bytes) == ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
}

DefaultValueGuard::~DefaultValueGuard() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        if (hadValue_) {
            RegSetValueExW(key, nullptr, 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
        } else {
            RegDeleteValueW(key, nullptr);
        }
        RegCloseKey(key);
    }
    // RegDeleteKeyW refuses a key that has subkeys, so the innermost goes first.
    for (auto made = created_.rbegin(); made != created_.rend(); ++made) {
        RegDeleteKeyW(root_, made->c_str());
    }
}

bool DefaultValueGuard::Set(const std::wstring& value) {
    // Make the missing keys one by one, so that exactly those are removed later.
    size_t at = 0;
    for (;;) {
        // For "Software\A\B" the rounds open "Software" (at = 8), "Software\A" (at = 10) and, once
        // nothing more is found, the whole path.
        at = path_.find(L'\\', at + 1);
        std::wstring part = path_.substr(0, at);
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(root_, part.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition) != ERROR_SUCCESS) {
            return false;
        }
        // Keys that existed already are only opened and never listed, so the destructor keeps
        // them.
        if (disposition == REG_CREATED_NEW_KEY) {
            created_.push_back(part);
        }
        if (at == std::wstring::npos) {
            // The size is in bytes and includes the terminator: "ab" takes 6.
            LONG status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
            return status == ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
}

bool DefaultValueGuard::Remove() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return true;
    }
    LONG status = RegDeleteValueW(key, nullptr);
    RegCloseKey(key);
    // A value that was not there counts as removed.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace devicetest
