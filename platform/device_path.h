// Paths of the device joined into fixed buffers. A path that does not fit its
// buffer is refused whole, never cut: a shortened path names another file.
#pragma once
#include <cstddef>

// folder + "\" + name into out of count characters (with the terminator). The
// backslash is left out when folder already ends in one, so that a folder
// kept with its closing backslash ("\Nand Disk\Program Files\VelkMenu\") joins
// as any other; an empty folder is the device's root ("\" + name), and an
// empty name leaves the folder with its closing backslash. out may be folder
// itself (the name is then appended in place); name must not lie in out.
// False, with out emptied, when the joined path would not fit.
bool JoinDevicePath(wchar_t* out, size_t count, const wchar_t* folder, const wchar_t* name);

template <size_t N>
bool JoinDevicePath(wchar_t (&out)[N], const wchar_t* folder, const wchar_t* name)
{
    return JoinDevicePath(out, N, folder, name);
}
