/*
 * Measures both parts first and writes only when the whole path fits, so a refused join never
 * leaves a partial path.
 */
#include "device_path.h"

#include <cstring>
#include <cwchar>

bool JoinDevicePath(wchar_t* out, size_t count, const wchar_t* folder, const wchar_t* name)
{
    if (!out || count == 0)
        return false;
    const size_t folderLength = folder ? wcslen(folder) : 0;
    const size_t nameLength = name ? wcslen(name) : 0;
    const bool separator = folderLength == 0 || folder[folderLength - 1] != L'\\';
    const size_t length = folderLength + (separator ? 1 : 0) + nameLength;
    // Equality is refused too, because the terminator needs a place: "\a" and "b" give length 4
    // and need a count of 5.
    if (length >= count) {
        out[0] = 0;
        return false;
    }
    // memmove: folder may be out itself.
    if (folderLength && out != folder)
        memmove(out, folder, folderLength * sizeof(wchar_t));
    size_t at = folderLength;
    if (separator)
        out[at++] = L'\\';
    if (nameLength)
        memcpy(out + at, name, nameLength * sizeof(wchar_t));
    out[length] = 0;
    return true;
}
