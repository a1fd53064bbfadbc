// The device storage library. On the emulated device the registry lives in
// Wine's registry files and a storage card is mounted while the folder
// "\Storage Card" exists on the device's root (the host's drive C:).
#include "getdisk.h"

GETDISK_API BOOL CGDFlushRegistry(void) {
    // Flushing a root makes wineserver write the registry files at once.
    bool flushed = RegFlushKey(HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
    flushed = RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS && flushed;
    flushed = RegFlushKey(HKEY_CLASSES_ROOT) == ERROR_SUCCESS && flushed;
    return flushed ? TRUE : FALSE;
}

GETDISK_API HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW findData) {
    WIN32_FIND_DATAW local;
    WIN32_FIND_DATAW* data = findData ? findData : &local;
    // A search for the folder's own name finds the folder itself.
    HANDLE search = FindFirstFileW(L"C:\\Storage Card", data);
    if (search == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    if (!(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        FindClose(search);  // a file of that name is no card
        return INVALID_HANDLE_VALUE;
    }
    return search;
}
