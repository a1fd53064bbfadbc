// The two calls of the device layer (platform/device.h) that the page-set
// files make, over the memory files of host_files.cpp.
#pragma once
#include <windows.h>

#include <cstdint>

bool DeviceReplaceFile(const wchar_t* source, const wchar_t* target);
bool DeviceFileSize(HANDLE file, uint64_t* size);
