/*
 * Shows the folder view's popup menu and carries out the chosen command on files. RunFileMenu
 * gathers the shown folder and the pressed entry in a Target and passes it with the command to
 * Carry, whose helpers do the work and report failures in a message box. Some helpers correct
 * single list lines; others return After::ShowAgain, and the caller gets the folder's path to fill
 * the list again. Copying and pasting use the same clipboard entry as the home screen's items.
 * Rename and new shortcuts borrow the link dialog through the scratch entry and selectedItem.
 */
#include "file_ops.h"

#include <commctrl.h>

#include <cwchar>

#include "device.h"
#include "device_path.h"
#include "dialogs.h"
#include "file_names.h"
#include "file_tree.h"
#include "folder_view.h"
#include "list_lines.h"
#include "resource.h"
#include "shell_protocol.h"
#include "text.h"

namespace {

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
    // False on empty space and on the parent entry; name and icon must not be relied on then.
    bool onEntry;
    int index;
    // Can be longer than a whole path buffer of kTargetChars, so each join with the folder has to
    // be checked.
    wchar_t name[MAX_PATH];
    int icon;
};

// What a command leaves for the list: nothing more, or the folder filled again.
enum class After { Nothing, ShowAgain };

void Tell(const wchar_t* text, UINT type)
{
    DeviceMessageBox(mainWindow, text, kMessageCaption, type);
}

PageItem& Clipboard()
{
    return itemTable[kClipboardItem];
}

// A folder on the clipboard does not count: of the paste commands only the one that also deletes
// the source is offered for it.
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
    // The same menu is used at each opening, so both states are set explicitly; otherwise an entry
    // grayed last time would stay gray.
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

const wchar_t* NameOf(const wchar_t* path)
{
    const wchar_t* last = wcsrchr(path, L'\\');
    // Null when the path has no backslash; the caller then falls back to the path itself.
    return last ? last + 1 : nullptr;
}

After AddFolder(const Target& at)
{
    wchar_t name[kTargetChars] = L"";
    // The dialog writes straight into this buffer through the pointer. That works because the
    // dialog is modal and name outlives it.
    if (!RunDialog(mainWindow, IDD_FOLDER_NAME, FolderNameDialog, reinterpret_cast<LPARAM>(name)))
        return After::Nothing;
    // A name the device cannot hold is refused as a rename is.
    if (!IsDeviceFileName(name)) {
        Tell(kRenameFailed, MB_ICONERROR);
        return After::Nothing;
    }
    wchar_t path[kTargetChars];
    if (!JoinDevicePath(path, at.folder, name)) {
        Tell(kFolderTooLong, MB_ICONERROR);
        return After::Nothing;
    }
    CreateFolderIn(at.folder, path);
    return After::ShowAgain;
}

void Delete(const Target& at)
{
    wchar_t path[kTargetChars];
    if (!JoinDevicePath(path, at.folder, at.name)) {
        Tell(kDeleteFailed, MB_ICONERROR);
        return;
    }
    // The list icon is what tells a folder from a file. Only a folder asks first, since everything
    // in it goes too.
    const bool isFolder = at.icon == kImageFolder;
    if (isFolder) {
        // The fixed text takes 43 characters, so 64 beyond MAX_PATH leave room for the longest
        // name.
        wchar_t question[MAX_PATH + 64];
        FormatText(question, L"Do you want to delete \"%ls\" and all its files?", at.name);
        if (DeviceMessageBox(mainWindow, question, kMessageCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    if (!DeleteEntry(path, isFolder)) {
        Tell(kDeleteFailed, MB_ICONERROR);
        return;
    }
    // The line is removed only after the deletion succeeded, so a refused one leaves the list as
    // it was.
    SendMessageW(pimList, LVM_DELETEITEM, static_cast<WPARAM>(at.index), 0);
    SendMessageW(pimList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareEntries));
}

void SetEntry(int index, const wchar_t* text, int32_t key)
{
    LVITEMW item = {};
    // Text and key change together: LVM_SORTITEMS hands CompareEntries the lParam values, so with
    // an old key the line would be sorted under its former name.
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
    if (!JoinDevicePath(path, at.folder, at.name)) {
        Tell(kRenameFailed, MB_ICONERROR);
        return;
    }
    // The link dialog edits an item of the table, so the entry is lent to it as the scratch item.
    // KindFile is set for folders too, because it makes InitLinkDialog show the name found in the
    // target.
    CopyText(scratch.target, kTargetChars, path);
    scratch.kind = KindFile;
    scratch.label[0] = 0;
    selectedItem = kScratchItem;
    if (RunLinkDialog(mainWindow, RenameFile)) {
        // With the browse button hidden, target still holds the old full path; label holds the new
        // name.
        if (!RenameEntry(scratch.target, at.folder, scratch.label))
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
    if (!JoinDevicePath(path, at.folder, at.name)) {
        clipboard.target[0] = 0;
        clipboard.label[0] = 0;
        clipboard.param1 = KindEmpty;
        Tell(kCopyTooLong, MB_ICONWARNING);
        return;
    }
    CopyText(clipboard.target, kTargetChars, path);
    // The label is the name without extension: "\docs\a.txt" gives "a". The home screen's paste
    // puts it under the item.
    FileNamePart(clipboard.target, clipboard.label, true);
    clipboard.param1 = at.icon == kImageFolder ? KindFolder : KindFile;
}

After Paste(const Target& at)
{
    // With false the source stays and so does the clipboard, so the same file can be pasted again
    // elsewhere.
    if (PasteEntry(Clipboard().target, at.folder, false))
        return After::ShowAgain;
    Tell(kPasteFailed, MB_ICONWARNING);
    return After::Nothing;
}

After PasteAndDelete(const Target& at)
{
    if (!PasteEntry(Clipboard().target, at.folder, true)) {
        Tell(kMoveFailed, MB_ICONWARNING);
        return After::Nothing;
    }
    // After the move the old path names nothing any more. An empty target grays all the paste
    // commands when the menu next opens.
    Clipboard().target[0] = 0;
    return After::ShowAgain;
}

bool Listed(const wchar_t* text)
{
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = text;
    return SendMessageW(pimList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)) >= 0;
}

// A shortcut named after the entry's label, to its target, in the shown folder.
void AddShortcutEntry(const Target& at, const PageItem& entry)
{
    // kLabelChars already counts the terminator, so four more characters are just enough for
    // ".lnk".
    wchar_t name[kLabelChars + 4];
    CopyText(name, ARRAYSIZE(name), entry.label);
    AppendText(name, ARRAYSIZE(name), L".lnk");
    wchar_t file[kTargetChars];
    // The order matters: a label with a backslash must be refused before it is joined into a path,
    // and the file is written only once that path is complete. One message serves all three
    // failures.
    if (!IsDeviceFileName(entry.label) || !JoinDevicePath(file, at.folder, name) ||
        !WriteShortcutFile(file, entry.target)) {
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
    // KindEmpty and empty texts make the dialog start without an old name and browse from the
    // root.
    scratch.target[0] = 0;
    scratch.label[0] = 0;
    scratch.kind = KindEmpty;
    selectedItem = kScratchItem;
    if (RunLinkDialog(mainWindow, AssignItem))
        AddShortcutEntry(at, scratch);
    selectedItem = -1;
}

void PasteShortcut(const Target& at)
{
    PageItem& clipboard = Clipboard();
    selectedItem = kClipboardItem;
    const wchar_t* name = NameOf(clipboard.target);
    // The label is made anew from the target, because copying an item on the home screen leaves
    // that item's own label here. "\docs\a.txt" gives "a", and the shortcut becomes "a.lnk".
    CopyText(clipboard.label, kLabelChars, name ? name : clipboard.target);
    if (wchar_t* dot = wcsrchr(clipboard.label, L'.'))
        *dot = 0;
    AddShortcutEntry(at, clipboard);
    selectedItem = -1;
}

After Carry(UINT command, const Target& at)
{
    switch (command) {
    case ID_FILE_ADD_FOLDER:
        return AddFolder(at);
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
        return Paste(at);
    case ID_FILE_PASTE_DELETE:
        return PasteAndDelete(at);
    case ID_FILE_PASTE_SHORTCUT:
        PasteShortcut(at);
        break;
    // Reached by ID_CANCEL and by 0, the result of a menu closed without a choice.
    default:
        break;
    }
    return After::Nothing;
}

void EndFolderNameDialog(HWND dialog)
{
    DeviceShowInputPanel(false);
    // DWLP_USER holds the pointer to AddFolder's buffer, which has kTargetChars characters.
    auto* name = reinterpret_cast<wchar_t*>(GetWindowLongPtrW(dialog, DWLP_USER));
    GetDlgItemTextW(dialog, IDC_FOLDER_NAME, name, kTargetChars);
    EndDialog(dialog, name[0] ? 1 : 0);
}

}  // namespace

bool RunFileMenu(int index, wchar_t (&showAgain)[kTargetChars])
{
    // Emptied first, so that it holds no path on the returns with false.
    showAgain[0] = 0;
    Target at = {};
    // Every command works in the shown folder: without its path there is
    // nothing to offer.
    if (!FolderPathUpTo(kPathShownFolder, at.folder)) {
        Tell(kShownFolderTooLong, MB_ICONERROR);
        return false;
    }
    at.index = index;
    // The parent entry is not a file of the folder: the popup opened on it
    // acts as on no entry.
    at.onEntry = index > 0 && ReadEntry(index, at.name, &at.icon);
    PrepareFileMenu(at.onEntry);
    POINT point = pressPoint;
    // The press was recorded in the list's client coordinates, but the menu is placed in screen
    // coordinates.
    ClientToScreen(pimList, &point);
    const UINT command =
        static_cast<UINT>(TrackPopupMenuEx(fileMenu, TPM_RETURNCMD, point.x, point.y, pimWindow, nullptr));
    // The same condition that grays these commands is checked again, so their helpers never run
    // without a name.
    const bool needsEntry = command == ID_FILE_DELETE || command == ID_FILE_RENAME || command == ID_FILE_COPY;
    if (needsEntry && !at.onEntry)
        return false;
    if (Carry(command, at) != After::ShowAgain)
        return false;
    CopyText(showAgain, kTargetChars, at.folder);
    return true;
}

INT_PTR CALLBACK FolderNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // One character less than the buffer, for the terminator.
        SendDlgItemMessageW(dialog, IDC_FOLDER_NAME, EM_LIMITTEXT, kTargetChars - 1, 0);
        DeviceShowInputPanel(true);
        return TRUE;
    case WM_COMMAND:
        // Both buttons end the dialog the same way; an empty box is what makes AddFolder do
        // nothing.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndFolderNameDialog(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
