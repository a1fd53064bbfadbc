// The device storage library (GetDisk.dll): registry persistence and storage cards.
#pragma once
#include <windows.h>

#ifdef GETDISK_BUILD
#define GETDISK_API extern "C" __declspec(dllexport)
#else
#define GETDISK_API extern "C" __declspec(dllimport)
#endif

// Writes the registry to persistent storage so that changes survive a reset
// (on the emulated device: Wine's registry files system.reg and user.reg are
// written at once). TRUE when that succeeded.
GETDISK_API BOOL CGDFlushRegistry(void);

// A search handle for the first mounted storage card ("\Storage Card"), or
// INVALID_HANDLE_VALUE when none is mounted. Close a valid one with FindClose.
// findData (may be null) receives the card folder's entry.
GETDISK_API HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW findData);
