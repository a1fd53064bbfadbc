// The two names of a file of the emulated device: the device's own path, which
// has no drive letter ("\Nand Disk\a.txt"), and the host's, on the drive C:
// that is the device's root ("C:\Nand Disk\a.txt"). Plain C++, so that the
// device layer, the device shell and the tools share the one conversion.
#pragma once
#include <string>

// The device path of a host path on the device's drive: "C:\x" (either case,
// "\" or "/") becomes "\x", "C:" alone the root "\". Every other path is
// returned as it is: one on another drive ("D:\x", "Z:\home") or a UNC path
// names no file of the device and must not pass for one, and a path without
// a drive is a device path already.
std::wstring DevicePathOfHost(const std::wstring& hostPath);

// The host path of a device path, for the calls that want a drive (the
// desktop's shell calls, or a caller whose current drive is not the device's):
// "\x" (or "/x") becomes "C:\x". A path with a drive, a UNC path ("\\server")
// and a relative one are returned as they are.
std::wstring HostPathOfDevice(const std::wstring& devicePath);
