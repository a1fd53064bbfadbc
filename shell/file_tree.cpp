#include "file_tree.h"

#include <windows.h>

#include <cwchar>
#include <memory>
#include <new>

#include "codepage.h"
#include "device.h"
#include "device_path.h"
#include "file_names.h"
#include "scoped_win.h"
#include "state.h"

namespace {

// Keeps DeleteTree's stack small: each level's search lives on the heap.
struct TreeLevel {
    WIN32_FIND_DATAW found;
    wchar_t pattern[MAX_PATH];
    wchar_t full[MAX_PATH];
};

bool DeleteEntries(const wchar_t* path, int depth, TreeLevel& level);

bool DeleteTreeAt(const wchar_t* path, int depth)
{
    // A folder reached through a link is not walked: what it holds is the
    // link target's.
    if (depth > kDeleteDepth || !DeviceIsOwnEntry(path))
        return false;
    std::unique_ptr<TreeLevel> level(new (std::nothrow) TreeLevel());
    if (!level)
        return false;
    bool ok = DeleteEntries(path, depth, *level);
    level.reset();
    if (!RemoveDirectoryW(path))
        ok = false;
    return ok;
}

bool DeleteEntries(const wchar_t* path, int depth, TreeLevel& level)
{
    if (!JoinDevicePath(level.pattern, path, L"*.*"))
        return false;
    ScopedFind search(DeviceFindFirstFile(level.pattern, &level.found));
    if (!search)
        return true;
    bool ok = true;
    do {
        // An entry whose path does not fit is left, never cut to another one.
        if (!JoinDevicePath(level.full, path, level.found.cFileName)) {
            ok = false;
            continue;
        }
        // A link stays, and so does what it leads to: every call that would
        // remove the link acts on its target instead.
        if (!DeviceIsOwnEntry(level.full)) {
            ok = false;
            continue;
        }
        if (level.found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = DeleteTreeAt(level.full, depth + 1) && ok;
        } else {
            SetFileAttributesW(level.full, FILE_ATTRIBUTE_NORMAL);
            ok = DeleteFileW(level.full) && ok;
        }
    } while (DeviceFindNextFile(search.get(), &level.found));
    return ok;
}

bool SamePath(const wchar_t* a, const wchar_t* b)
{
    return _wcsicmp(a, b) == 0;
}

// Whether path lies inside the folder tree.
bool Inside(const wchar_t* path, const wchar_t* tree)
{
    const size_t length = wcslen(tree);
    return _wcsnicmp(path, tree, length) == 0 && path[length] == L'\\';
}

const wchar_t* NameOf(const wchar_t* path)
{
    const wchar_t* last = wcsrchr(path, L'\\');
    return last ? last + 1 : nullptr;
}

// Writes the text beside the file and then puts it in the file's place, so
// that a file of that name is replaced whole or stays as it was.
bool WriteWhole(const wchar_t* file, const char* text, int length)
{
    // A link of that name would have the file written where it leads.
    bool created = false;
    if (!DeviceClaimFile(file, &created))
        return false;
    wchar_t temporary[MAX_PATH];
    bool madeTemporary = false;
    bool written = _snwprintf(temporary, ARRAYSIZE(temporary), L"%ls.new", file) > 0 &&
                   DeviceClaimFile(temporary, &madeTemporary);
    if (written) {
        // The name beside is the device's own (claimed above), so it may be
        // removed again.
        {
            ScopedFile handle(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            written = handle.valid();
            if (written) {
                DWORD put = 0;
                written = WriteFile(handle.get(), text, static_cast<DWORD>(length), &put, nullptr) &&
                          put == static_cast<DWORD>(length) && FlushFileBuffers(handle.get());
            }
        }
        written = written && DeviceReplaceFile(temporary, file);
        if (!written)
            DeleteFileW(temporary);
    }
    if (!written && created)
        DeleteFileW(file);
    return written;
}

}  // namespace

bool DeleteTree(const wchar_t* path)
{
    return DeleteTreeAt(path, 0);
}

bool DeleteEntry(const wchar_t* path, bool isFolder)
{
    if (isFolder)
        return DeleteTree(path);
    // Through a link both calls would act on the file it leads to.
    if (!DeviceIsOwnEntry(path))
        return false;
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != FALSE;
}

bool RenameEntry(const wchar_t* path, const wchar_t* folder, const wchar_t* newName)
{
    wchar_t renamed[kTargetChars];
    // Through a link the move would take the file it leads to instead.
    return IsDeviceFileName(newName) && JoinDevicePath(renamed, folder, newName) && DeviceIsOwnEntry(path) &&
           MoveFileW(path, renamed);
}

void CreateFolderIn(const wchar_t* parent, const wchar_t* path)
{
    // A folder the file system does not make (one of that name exists, the
    // medium is full), or one inside a folder reached through a link, is not
    // reported.
    if (DeviceIsOwnEntry(parent))
        CreateDirectoryW(path, nullptr);
}

bool PasteEntry(const wchar_t* source, const wchar_t* folder, bool move)
{
    const wchar_t* name = NameOf(source);
    wchar_t destination[kTargetChars];
    // A name the device cannot hold ("..", a wildcard, a closing dot the
    // file system drops) would name another entry than the one copied.
    if (!name || !IsDeviceFileName(name) || !JoinDevicePath(destination, folder, name))
        return false;
    // Onto itself a copy would empty the file it reads; into itself a folder
    // cannot go.
    if (SamePath(source, destination) || Inside(destination, source))
        return false;
    // Nothing is read or written through a link: neither what it leads to
    // nor a folder reached through one.
    if (!DeviceIsOwnEntry(source) || !DeviceIsOwnEntry(folder))
        return false;
    if (move)
        return MoveFileW(source, destination) != FALSE;
    bool created = false;
    if (!DeviceClaimFile(destination, &created))
        return false;
    // A read-only namesake is kept: the copy would write over it.
    if (!created && (GetFileAttributesW(destination) & FILE_ATTRIBUTE_READONLY))
        return false;
    if (CopyFileW(source, destination, FALSE))
        return true;
    if (created)
        DeleteFileW(destination);
    return false;
}

int ShortcutText(const wchar_t* target, char* out, size_t count)
{
    const size_t length = wcslen(target);
    if (!length || count < 6)
        return 0;
    out[0] = '2';
    out[1] = '9';
    out[2] = '#';
    out[3] = '"';
    const int room = static_cast<int>(count - 5);
    const int converted = DeviceTextToSingleByte(target, static_cast<int>(length), out + 4, room);
    if (converted <= 0)
        return 0;
    out[4 + converted] = '"';
    return 5 + converted;
}

bool WriteShortcutFile(const wchar_t* file, const wchar_t* target)
{
    char text[kShortcutTextBytes];
    const int length = ShortcutText(target, text, sizeof(text));
    return length && WriteWhole(file, text, length);
}
