/*
 * Judges a name in one pass that stops at the first forbidden character, then looks at the dots
 * and the ending.
 */
#include "file_names.h"

#include <cwchar>

namespace {

// Characters that the file system reserves for paths, devices and patterns.
constexpr wchar_t kReserved[] = L"\\/:*?\"<>|";

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool IsDeviceFileName(const wchar_t* name)
{
    if (!name || !name[0])
        return false;
    bool dotsOnly = true;
    size_t length = 0;
    for (; name[length]; ++length) {
        const wchar_t c = name[length];
        if (IsControl(c) || wcschr(kReserved, c))
            return false;
        if (c != L'.')
            dotsOnly = false;
    }
    // The empty name was refused above, so length is at least 1 here.
    const wchar_t last = name[length - 1];
    return !dotsOnly && last != L'.' && last != L' ';
}
