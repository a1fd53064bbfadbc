/*
 * Converts paths by looking at their first characters alone, without touching the file system;
 * input that does not fit the expected form comes back unchanged.
 */
#include "host_path.h"

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

}  // namespace

std::wstring DevicePathOfHost(const std::wstring& hostPath)
{
    const bool deviceDrive = hostPath.size() >= 2 && (hostPath[0] == L'C' || hostPath[0] == L'c') &&
                             hostPath[1] == L':' && (hostPath.size() == 2 || IsSeparator(hostPath[2]));
    if (!deviceDrive)
        return hostPath;
    return hostPath.size() == 2 ? std::wstring(L"\\") : hostPath.substr(2);
}

std::wstring HostPathOfDevice(const std::wstring& devicePath)
{
    const bool rooted = !devicePath.empty() && IsSeparator(devicePath[0]);
    // A second separator marks a UNC path, while "\" alone is still rooted and becomes "C:\".
    const bool unc = devicePath.size() >= 2 && IsSeparator(devicePath[1]);
    if (rooted && !unc)
        return L"C:" + devicePath;
    return devicePath;
}
