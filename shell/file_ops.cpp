#include "file_ops.h"

#include <commctrl.h>

#include <cwchar>

#include "codepage.h"
#include "device.h"
#include "dialogs.h"
#include "file_names.h"
#include "folder_view.h"
#include "list_lines.h"
#include "pim_window.h"
#include "resource.h"
#include "state.h"
#include "text.h"

namespace {

constexpr wchar_t kCaption[] = L"Velk Menu II";
constexpr wchar_t kDeleteFailed[] =
    L"Can't delete this file.\nIt may be in use or have a file attribute which prevents deletion.";
constexpr wchar_t kRenameFailed[] =
    L"Can't rename this file.\nIt may be in use or have a file attribute which prevents renaming.";
constexpr wchar_t kShortcutFailed[] = L"Can't create shortcut";
constexpr wchar_t kPasteFailed[] = L"Can't complete the paste operation.";
constexpr wchar_t kMoveFailed[] = L"Can't complete the paste & delete operation.";
// The refusals of paths that would not fit the 120-character buffers, where
// no failure message of the operation itself says it.
constexpr wchar_t kCopyTooLong[] = L"Can't copy this file.\nIts path is too long.";
constexpr wchar_t kFolderTooLong[] = L"Can't create this folder.\nIts path is too long.";
constexpr wchar_t kShownFolderTooLong[] = L"Can't work in this folder.\nIts path is too long.";

// What the popup was opened on.
struct Target {
    wchar_t folder[kTargetChars];  // the shown folder
    bool onEntry;
    int index;
    wchar_t name[MAX_PATH];
    int icon;
};

void Tell(const wchar_t* text, UINT type)
{
    DeviceMessageBox(mainWindow, text, kCaption, type);
}

PageItem& Clipboard()
{
    return itemTable[kClipboardItem];
}

bool ClipboardHoldsFile()
{
    return Clipboard().target[0] && Clipboard().param1 == KindFile;
}

void Enable(UINT command, bool enabled)
{
    EnableMenuItem(fileMenu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void PrepareFileMenu(bool onEntry)
{
    Enable(ID_FILE_DELETE, onEntry);
    Enable(ID_FILE_RENAME, onEntry);
    Enable(ID_FILE_ADD_SHORTCUT, true);
    Enable(ID_FILE_ADD_FOLDER, true);
    Enable(ID_FILE_COPY, onEntry);
    Enable(ID_FILE_PASTE, ClipboardHoldsFile());
    Enable(ID_FILE_PASTE_DELETE, Clipboard().target[0] != 0);
    Enable(ID_FILE_PASTE_SHORTCUT, ClipboardHoldsFile());
    Enable(ID_CANCEL, true);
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

void AddFolder(const Target& at)
{
    wchar_t name[kTargetChars] = L"";
    if (!RunDialog(mainWindow, IDD_FOLDER_NAME, FolderNameDialog, reinterpret_cast<LPARAM>(name)))
        return;
    // A name the device cannot hold is refused as a rename is.
    if (!IsDeviceFileName(name)) {
        Tell(kRenameFailed, MB_ICONERROR);
        return;
    }
    wchar_t path[kTargetChars];
    if (!JoinPath(path, at.folder, name)) {
        Tell(kFolderTooLong, MB_ICONERROR);
        return;
    }
    // A folder the file system does not make (one of that name exists, the
    // medium is full), or one inside a folder reached through a link, is not
    // reported: the list shown again tells.
    if (DeviceIsOwnEntry(at.folder))
        CreateDirectoryW(path, nullptr);
    ShowPimWindow(at.folder);
}

bool DeleteFileOrTree(const Target& at, const wchar_t* path)
{
    if (at.icon != kImageFolder) {
        // Through a link both calls would act on the file it leads to.
        if (!DeviceIsOwnEntry(path))
            return false;
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(path) != FALSE;
    }
    return DeleteTree(path);
}

void Delete(const Target& at)
{
    wchar_t path[kTargetChars];
    if (!JoinPath(path, at.folder, at.name)) {
        Tell(kDeleteFailed, MB_ICONERROR);
        return;
    }
    if (at.icon == kImageFolder) {
        wchar_t question[MAX_PATH + 64];
        _snwprintf(question, ARRAYSIZE(question), L"Do you want to delete \"%ls\" and all its files?", at.name);
        question[ARRAYSIZE(question) - 1] = 0;
        if (DeviceMessageBox(mainWindow, question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    if (!DeleteFileOrTree(at, path)) {
        Tell(kDeleteFailed, MB_ICONERROR);
        return;
    }
    SendMessageW(pimList, LVM_DELETEITEM, static_cast<WPARAM>(at.index), 0);
    SendMessageW(pimList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareEntries));
}

void SetEntry(int index, const wchar_t* text, int32_t key)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text);
    item.lParam = static_cast<LPARAM>(key);
    SendMessageW(pimList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Rename(const Target& at)
{
    PageItem& scratch = itemTable[kScratchItem];
    wchar_t path[kTargetChars];
    if (!JoinPath(path, at.folder, at.name)) {
        Tell(kRenameFailed, MB_ICONERROR);
        return;
    }
    CopyText(scratch.target, kTargetChars, path);
    scratch.kind = KindFile;
    scratch.label[0] = 0;
    selectedItem = kScratchItem;
    if (RunLinkDialog(mainWindow, RenameFile)) {
        wchar_t renamed[kTargetChars];
        // Through a link the move would take the file it leads to instead.
        if (!IsDeviceFileName(scratch.label) || !JoinPath(renamed, at.folder, scratch.label) ||
            !DeviceIsOwnEntry(scratch.target) || !MoveFileW(scratch.target, renamed))
            Tell(kRenameFailed, MB_ICONERROR);
        else
            SetEntry(at.index, scratch.label,
                     at.icon == kImageFolder ? FolderKey(scratch.label) : FileKey(scratch.label));
    }
    selectedItem = -1;
}

void Copy(const Target& at)
{
    PageItem& clipboard = Clipboard();
    wchar_t path[kTargetChars];
    // A path that does not fit the clipboard is not copied at all, and what
    // was copied before goes too: a later paste must not act on something
    // other than what the user chose last.
    if (!JoinPath(path, at.folder, at.name)) {
        clipboard.target[0] = 0;
        clipboard.label[0] = 0;
        clipboard.param1 = KindEmpty;
        Tell(kCopyTooLong, MB_ICONWARNING);
        return;
    }
    CopyText(clipboard.target, kTargetChars, path);
    FileNamePart(clipboard.target, clipboard.label, true);
    clipboard.param1 = at.icon == kImageFolder ? KindFolder : KindFile;
}

// The clipboard's file or folder into the shown folder, copied or moved.
bool PasteInto(const Target& at, bool move)
{
    const wchar_t* source = Clipboard().target;
    const wchar_t* name = NameOf(source);
    wchar_t destination[kTargetChars];
    if (!name || !name[0] || !JoinPath(destination, at.folder, name))
        return false;
    // Onto itself a copy would empty the file it reads; into itself a folder
    // cannot go.
    if (SamePath(source, destination) || Inside(destination, source))
        return false;
    // Nothing is read or written through a link: neither what it leads to
    // nor a folder reached through one.
    if (!DeviceIsOwnEntry(source) || !DeviceIsOwnEntry(at.folder))
        return false;
    if (move)
        return MoveFileW(source, destination) != FALSE;
    bool created = false;
    if (!DeviceClaimFile(destination, &created))
        return false;
    if (CopyFileW(source, destination, FALSE))
        return true;
    if (created)
        DeleteFileW(destination);
    return false;
}

void Paste(const Target& at)
{
    if (PasteInto(at, false))
        ShowPimWindow(at.folder);
    else
        Tell(kPasteFailed, MB_ICONWARNING);
}

void PasteAndDelete(const Target& at)
{
    if (!PasteInto(at, true)) {
        Tell(kMoveFailed, MB_ICONWARNING);
        return;
    }
    Clipboard().target[0] = 0;
    ShowPimWindow(at.folder);
}

bool Listed(const wchar_t* text)
{
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = text;
    return SendMessageW(pimList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)) >= 0;
}

// Writes the text beside the file and then puts it in the file's place, so
// that a shortcut of that name is replaced whole or stays as it was.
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
        HANDLE handle = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        written = handle != INVALID_HANDLE_VALUE;
        if (written) {
            DWORD put = 0;
            written = WriteFile(handle, text, static_cast<DWORD>(length), &put, nullptr) &&
                      put == static_cast<DWORD>(length) && FlushFileBuffers(handle);
            CloseHandle(handle);
        }
        written = written && DeviceReplaceFile(temporary, file);
        if (!written)
            DeleteFileW(temporary);
    }
    if (!written && created)
        DeleteFileW(file);
    return written;
}

// A shortcut named after the entry's label, to its target, in the shown folder.
void WriteShortcut(const Target& at, const PageItem& entry)
{
    wchar_t name[kLabelChars + 4];
    CopyText(name, ARRAYSIZE(name), entry.label);
    AppendText(name, ARRAYSIZE(name), L".lnk");
    wchar_t file[kTargetChars];
    char text[kShortcutTextBytes];
    const int length = ShortcutText(entry.target, text, sizeof(text));
    if (!IsDeviceFileName(entry.label) || !JoinPath(file, at.folder, name) || !length ||
        !WriteWhole(file, text, length)) {
        Tell(kShortcutFailed, MB_ICONERROR);
        return;
    }
    // A shortcut that replaced one of the same name is listed once.
    if (!Listed(name)) {
        InsertListLine(pimList, ListLineCount(pimList) + 1, name, kImageBlank, static_cast<LPARAM>(FileKey(name)));
    }
}

void AddShortcut(const Target& at)
{
    PageItem& scratch = itemTable[kScratchItem];
    scratch.target[0] = 0;
    scratch.label[0] = 0;
    scratch.kind = KindEmpty;
    selectedItem = kScratchItem;
    if (RunLinkDialog(mainWindow, AssignItem))
        WriteShortcut(at, scratch);
    selectedItem = -1;
}

void PasteShortcut(const Target& at)
{
    PageItem& clipboard = Clipboard();
    selectedItem = kClipboardItem;
    const wchar_t* name = NameOf(clipboard.target);
    CopyText(clipboard.label, kLabelChars, name ? name : clipboard.target);
    if (wchar_t* dot = wcsrchr(clipboard.label, L'.'))
        *dot = 0;
    WriteShortcut(at, clipboard);
    selectedItem = -1;
}

void Carry(UINT command, const Target& at)
{
    switch (command) {
    case ID_FILE_ADD_FOLDER:
        AddFolder(at);
        break;
    case ID_FILE_DELETE:
        Delete(at);
        break;
    case ID_FILE_RENAME:
        Rename(at);
        break;
    case ID_FILE_ADD_SHORTCUT:
        AddShortcut(at);
        break;
    case ID_FILE_COPY:
        Copy(at);
        break;
    case ID_FILE_PASTE:
        Paste(at);
        break;
    case ID_FILE_PASTE_DELETE:
        PasteAndDelete(at);
        break;
    case ID_FILE_PASTE_SHORTCUT:
        PasteShortcut(at);
        break;
    default:
        break;
    }
}

// Keeps DeleteTree's stack small: each level's search lives on the heap.
struct TreeLevel {
    WIN32_FIND_DATAW found;
    wchar_t pattern[MAX_PATH];
    wchar_t full[MAX_PATH];
};

bool JoinLong(wchar_t (&out)[MAX_PATH], const wchar_t* folder, const wchar_t* name)
{
    if (wcslen(folder) + 1 + wcslen(name) >= MAX_PATH)
        return false;
    CopyText(out, MAX_PATH, folder);
    AppendText(out, MAX_PATH, L"\\");
    AppendText(out, MAX_PATH, name);
    return true;
}

bool DeleteEntries(const wchar_t* path, int depth, TreeLevel& level);

bool DeleteTreeAt(const wchar_t* path, int depth)
{
    // A folder reached through a link is not walked: what it holds is the
    // link target's.
    if (depth > kDeleteDepth || !DeviceIsOwnEntry(path))
        return false;
    auto* level = static_cast<TreeLevel*>(LocalAlloc(LPTR, sizeof(TreeLevel)));
    if (!level)
        return false;
    bool ok = DeleteEntries(path, depth, *level);
    LocalFree(level);
    if (!RemoveDirectoryW(path))
        ok = false;
    return ok;
}

bool DeleteEntries(const wchar_t* path, int depth, TreeLevel& level)
{
    if (!JoinLong(level.pattern, path, L"*.*"))
        return false;
    HANDLE search = DeviceFindFirstFile(level.pattern, &level.found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        // An entry whose path does not fit is left, never cut to another one.
        if (!JoinLong(level.full, path, level.found.cFileName)) {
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
    } while (DeviceFindNextFile(search, &level.found));
    FindClose(search);
    return ok;
}

void EndFolderNameDialog(HWND dialog)
{
    DeviceShowInputPanel(false);
    auto* name = reinterpret_cast<wchar_t*>(GetWindowLongPtrW(dialog, DWLP_USER));
    GetDlgItemTextW(dialog, IDC_FOLDER_NAME, name, kTargetChars);
    EndDialog(dialog, name[0] ? 1 : 0);
}

}  // namespace

void FileMenu(int index)
{
    Target at = {};
    // Every command works in the shown folder: without its path there is
    // nothing to offer.
    if (!FolderPathUpTo(kPathShownFolder, at.folder)) {
        Tell(kShownFolderTooLong, MB_ICONERROR);
        return;
    }
    at.index = index;
    // The parent entry is not a file of the folder: the popup opened on it
    // acts as on no entry.
    at.onEntry = index > 0 && ReadEntry(index, at.name, &at.icon);
    PrepareFileMenu(at.onEntry);
    POINT point = pressPoint;
    ClientToScreen(pimList, &point);
    const UINT command =
        static_cast<UINT>(TrackPopupMenuEx(fileMenu, TPM_RETURNCMD, point.x, point.y, pimWindow, nullptr));
    const bool needsEntry = command == ID_FILE_DELETE || command == ID_FILE_RENAME || command == ID_FILE_COPY;
    if (needsEntry && !at.onEntry)
        return;
    Carry(command, at);
}

bool DeleteTree(const wchar_t* path)
{
    return DeleteTreeAt(path, 0);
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

INT_PTR CALLBACK FolderNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SendDlgItemMessageW(dialog, IDC_FOLDER_NAME, EM_LIMITTEXT, kTargetChars - 1, 0);
        DeviceShowInputPanel(true);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndFolderNameDialog(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
