// The device storage library. On the emulated device the registry lives in
// Wine's registry files and a storage card is mounted while the folder
// "\Storage Card" exists on the device's root (the host's drive C:).
#include "getdisk.h"

#include <string>

#include "scoped_win.h"

namespace {

// Wine's own exports for turning paths between its two worlds; absent on
// Windows proper.
typedef char*(__cdecl* UnixFileNameProc)(LPCWSTR);
typedef WCHAR*(__cdecl* DosFileNameProc)(const char*);

// The folder that holds Wine's registry files (system.reg, user.reg): the
// parent of "dosdevices", where the device's drive c: is linked. Empty when
// not under Wine or the layout is not Wine's.
std::wstring WineRegistryFolder() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto toUnix = reinterpret_cast<UnixFileNameProc>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    auto toDos = reinterpret_cast<DosFileNameProc>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!toUnix || !toDos) {
        return std::wstring();
    }
    char* drive = toUnix(L"C:\\");
    if (!drive) {
        return std::wstring();
    }
    std::string unixPath = drive;
    HeapFree(GetProcessHeap(), 0, drive);
    const std::string link = "/dosdevices/c:/";
    if (unixPath.size() <= link.size() || unixPath.compare(unixPath.size() - link.size(), link.size(), link) != 0) {
        return std::wstring();
    }
    unixPath.erase(unixPath.size() - link.size());
    WCHAR* dos = toDos(unixPath.c_str());
    if (!dos) {
        return std::wstring();
    }
    std::wstring folder = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return folder;
}

// Saving a registry branch to a file needs the backup privilege; it is held
// only while the files are written.
class BackupPrivilege {
public:
    BackupPrivilege() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            return;
        }
        token_.reset(token);
        TOKEN_PRIVILEGES wanted = {};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        DWORD size = sizeof(previous_);
        held_ = LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &wanted.Privileges[0].Luid) &&
                AdjustTokenPrivileges(token_.get(), FALSE, &wanted, sizeof(previous_), &previous_, &size) &&
                GetLastError() == ERROR_SUCCESS;
    }
    ~BackupPrivilege() {
        if (held_) {
            AdjustTokenPrivileges(token_.get(), FALSE, &previous_, 0, nullptr, nullptr);
        }
    }
    BackupPrivilege(const BackupPrivilege&) = delete;
    BackupPrivilege& operator=(const BackupPrivilege&) = delete;
    bool held() const { return held_; }

private:
    ScopedHandle token_;
    TOKEN_PRIVILEGES previous_ = {};
    bool held_ = false;
};

// Writes a branch in the registry file's own format beside it and puts it in
// the file's place in one step, so that the file is never half written.
bool SaveBranch(HKEY root, const std::wstring& file) {
    const std::wstring temporary = file + L".flush" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(temporary.c_str());
    if (RegSaveKeyW(root, temporary.c_str(), nullptr) != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// wineserver takes RegFlushKey as a request without work and saves its files
// only now and then and when it ends; a reset of the emulated device may come
// before either. So the device writes the files itself.
bool SaveWineRegistry(const std::wstring& folder) {
    BackupPrivilege privilege;
    if (!privilege.held()) {
        return false;
    }
    bool saved = SaveBranch(HKEY_LOCAL_MACHINE, folder + L"\\system.reg");
    saved = SaveBranch(HKEY_CURRENT_USER, folder + L"\\user.reg") && saved;
    return saved;
}

}  // namespace

GETDISK_API BOOL CGDFlushRegistry(void) {
    bool flushed = RegFlushKey(HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
    flushed = RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS && flushed;
    flushed = RegFlushKey(HKEY_CLASSES_ROOT) == ERROR_SUCCESS && flushed;
    try {
        const std::wstring wine = WineRegistryFolder();
        if (!wine.empty()) {
            flushed = SaveWineRegistry(wine) && flushed;
        }
    } catch (...) {
        flushed = false;
    }
    return flushed ? TRUE : FALSE;
}

GETDISK_API HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW findData) {
    WIN32_FIND_DATAW local;
    WIN32_FIND_DATAW* data = findData ? findData : &local;
    // A search for the folder's own name finds the folder itself.
    ScopedFind search(FindFirstFileW(L"C:\\Storage Card", data));
    if (!search || !(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return INVALID_HANDLE_VALUE;  // a file of that name is no card
    }
    return search.release();
}
