/*
 * Runs the home screen's modal dialogs and its file chooser. RunDialog finds a template and shows
 * it in one of two layouts; the link and page-info dialogs go through it with procedures that fill
 * the controls on WM_INITDIALOG and store the results when the dialog ends. The link dialog is not
 * told its item: it edits itemTable[selectedItem] in place, so a caller sets selectedItem first
 * and keeps it until the dialog returns. Its mode arrives as the init parameter and is then kept
 * in DWLP_USER.
 */
#include "dialogs.h"

#include <commdlg.h>

#include "device.h"
#include "dialog_template.h"
#include "resource.h"
#include "state.h"
#include "text.h"

namespace {

// Filter sets: pairs of description and pattern, ended by an empty pair.
const wchar_t kAnyFilters[] =
    L"Any (*.*)\0*.*\0Program (*.exe)\0*.exe\0Web (*.html)\0*.html;*.htm\0Velk Menu (*.vpg)\0*.vpg\0";
// The written \0 ends the last pattern; the literal's own terminator then forms the empty string
// that closes the list.
const wchar_t kProgramFilters[] = L"Program (*.exe)\0*.exe\0Any (*.*)\0*.*\0";
const wchar_t kSkinFilters[] = L"Skin (*00.bmp)\0*00.bmp\0";

const wchar_t* FiltersOf(FileFilterSet set)
{
    switch (set) {
    case Programs:
        return kProgramFilters;
    case Skins:
        return kSkinFilters;
    // AnyFilesForFolder lands here with AnyFiles: the difference lies in what BrowseForLinkTarget
    // does with the chosen path, not in the filter.
    default:
        return kAnyFilters;
    }
}

PageItem& DialogItem()
{
    // There is no range check here; RunLinkDialog makes it before the dialog opens.
    return itemTable[selectedItem];
}

void EndLinkDialog(HWND dialog)
{
    DeviceShowInputPanel(false);
    PageItem& item = DialogItem();
    const auto mode = static_cast<LinkDialogMode>(GetWindowLongPtrW(dialog, DWLP_USER));
    GetDlgItemTextW(dialog, IDC_LINK_LABEL, item.label, kLabelChars);
    wchar_t shown[50];
    GetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, shown, ARRAYSIZE(shown));
    INT_PTR result;
    // In rename mode both boxes start with the same name, so equal texts mean there is nothing to
    // rename: "a.txt" left alone gives 0, changed to "b.txt" it gives 1. In the other modes only
    // an empty label gives 0.
    if (mode == RenameFile && wcscmp(item.label, shown) == 0)
        result = 0;
    else
        result = item.label[0] ? 1 : 0;
    EndDialog(dialog, result);
}

void BrowseForLinkTarget(HWND dialog)
{
    PageItem& item = DialogItem();
    const auto mode = static_cast<LinkDialogMode>(GetWindowLongPtrW(dialog, DWLP_USER));
    wchar_t path[kTargetChars];
    // An empty item starts browsing at the root. The path is a local copy, so a cancelled chooser
    // leaves the item as it was.
    CopyText(path, kTargetChars, item.kind != KindEmpty ? item.target : L"\\");
    if (!ChooseFile(path, dialog, mode == AssignDirectory ? AnyFilesForFolder : AnyFiles, L"Choose file"))
        return;
    wchar_t withExtension[kLabelChars];
    wchar_t withoutExtension[kLabelChars];
    // Both names are taken before the path may be cut to its folder. With "\docs\a.txt" in
    // directory mode the boxes show "a.txt" and "a", while the target becomes "\docs".
    FileNamePart(path, withExtension, false);
    FileNamePart(path, withoutExtension, true);
    if (mode == AssignDirectory) {
        // The folder that holds the chosen file becomes the target.
        if (wchar_t* last = wcsrchr(path, L'\\'))
            *last = 0;
    }
    // The target goes into the item right away, but the label stays in its box until EndLinkDialog
    // reads it.
    CopyText(item.target, kTargetChars, path);
    SetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, withExtension);
    SetDlgItemTextW(dialog, IDC_LINK_LABEL, withoutExtension);
}

void InitLinkDialog(HWND dialog, LinkDialogMode mode)
{
    // Only WM_INITDIALOG carries the mode, so it is stored for the later messages.
    SetWindowLongPtrW(dialog, DWLP_USER, mode);
    SendDlgItemMessageW(dialog, IDC_LINK_LABEL, EM_LIMITTEXT, 30, 0);
    PageItem& item = DialogItem();
    if (item.kind != KindEmpty) {
        wchar_t name[kLabelChars];
        FileNamePart(item.target, name, false);
        SetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, name);
        SetDlgItemTextW(dialog, IDC_LINK_LABEL, item.label);
    }
    // Indexed directly by mode, so the order must follow the values 0, 1 and 2 of LinkDialogMode.
    const wchar_t* captions[] = {L"Assign Item", L"Assign Directory", L"Rename File"};
    SetWindowTextW(dialog, captions[mode]);
    if (mode == RenameFile) {
        // There is nothing to browse for in a rename. The label box then gets the whole file name,
        // extension included, in place of the item's label set above; EndLinkDialog later compares
        // the two boxes.
        ShowWindow(GetDlgItem(dialog, IDC_LINK_BROWSE), SW_HIDE);
        wchar_t shown[50];
        GetDlgItemTextW(dialog, IDC_LINK_FILE_NAME, shown, ARRAYSIZE(shown));
        SetDlgItemTextW(dialog, IDC_LINK_LABEL, shown);
    }
    DeviceShowInputPanel(true);
}

void InitPageInfoDialog(HWND dialog)
{
    SendDlgItemMessageW(dialog, IDC_PAGE_NAME, EM_LIMITTEXT, 31, 0);
    SetDlgItemTextW(dialog, IDC_PAGE_NAME, paths->pageName);
    wchar_t number[8];
    // _snwprintf writes no terminator when the text fills the buffer, hence the zero set by hand.
    // Page 3 is shown as "03".
    _snwprintf(number, ARRAYSIZE(number), L"%2.2d", pageNumber);
    number[ARRAYSIZE(number) - 1] = 0;
    SetDlgItemTextW(dialog, IDC_PAGE_NUMBER, number);
    wchar_t name[kLabelChars];
    FileNamePart(paths->skinBitmapPath, name, false);
    SetDlgItemTextW(dialog, IDC_PAGE_SKIN_BITMAP, name);
    FileNamePart(paths->skinTextPath, name, false);
    SetDlgItemTextW(dialog, IDC_PAGE_SKIN_TEXT, name);
    DeviceShowInputPanel(true);
}

}  // namespace

INT_PTR RunDialog(HWND owner, int templateId, DLGPROC procedure, LPARAM parameter, DialogLayout layout)
{
    // Looked up for both layouts, so a missing template returns 0 before a dialog is tried.
    HRSRC found = FindResourceW(shellInstance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!found)
        return 0;
    // -1 is the dialog functions' own failure value, and it also stands when LoadResource fails.
    // The return turns it into 0, which callers read as nothing confirmed.
    INT_PTR result = -1;
    if (layout == DialogLayout::DeviceUnits) {
        result = DeviceDialogBox(shellInstance, static_cast<UINT>(templateId), owner, procedure, parameter);
    } else if (HGLOBAL loaded = LoadResource(shellInstance, found)) {
        result = DialogBoxIndirectParamW(shellInstance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), owner,
                                         procedure, parameter);
    }
    return result == -1 ? 0 : result;
}

int FileNamePart(const wchar_t* path, wchar_t* out, bool dropExtension)
{
    if (!path || !path[0]) {
        out[0] = 0;
        return 0;
    }
    // Without a backslash the whole path is the name. "\docs\a.tar.gz" gives "a.tar.gz", or
    // "a.tar" when the extension is dropped.
    const wchar_t* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    CopyText(out, kLabelChars, name);
    // The last dot is sought in the copy, which is already cut to kLabelChars; out must have room
    // for that many characters.
    if (dropExtension)
        if (wchar_t* dot = wcsrchr(out, L'.'))
            *dot = 0;
    return static_cast<int>(wcslen(out));
}

bool ChooseFile(wchar_t* path, HWND owner, FileFilterSet set, const wchar_t* title)
{
    // The folder of the path, or the path itself when it names no folder.
    wchar_t folder[kTargetChars];
    CopyText(folder, kTargetChars, path);
    // Cuts at the last backslash but never at the first character: "\docs\a.txt" becomes "\docs",
    // while "\a.txt" stays whole.
    for (size_t i = TextLength(folder, kTargetChars); i > 1; --i)
        if (folder[i - 1] == L'\\') {
            folder[i - 1] = 0;
            break;
        }
    // The chooser reads this buffer as the file name to offer, so it is emptied once the folder
    // has been taken from it. The caller's start path is therefore gone even when nothing is
    // chosen.
    path[0] = 0;

    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = owner;
    request.lpstrFilter = FiltersOf(set);
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = kTargetChars;
    request.lpstrInitialDir = folder;
    request.lpstrTitle = title;
    request.Flags = OFN_NODEREFERENCELINKS | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return DeviceGetOpenFileName(&request) != FALSE;
}

INT_PTR RunLinkDialog(HWND owner, LinkDialogMode mode)
{
    // An entry can lack a target buffer, and the dialog reads and writes through that pointer, so
    // such an entry is turned away here.
    if (selectedItem < 0 || selectedItem >= kItemTableSize || !itemTable[selectedItem].target)
        return 0;
    return RunDialog(owner, IDD_LINK, LinkDialogProc, mode);
}

INT_PTR RunPageInfoDialog(HWND owner)
{
    return RunDialog(owner, IDD_PAGE_INFO, PageInfoDialogProc, 0);
}

INT_PTR CALLBACK LinkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitLinkDialog(dialog, static_cast<LinkDialogMode>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LINK_BROWSE:
            BrowseForLinkTarget(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndLinkDialog(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK PageInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitPageInfoDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        // OK and Cancel end alike: both store the name and return IDOK.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            DeviceShowInputPanel(false);
            GetDlgItemTextW(dialog, IDC_PAGE_NAME, paths->pageName, kPageNameChars);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
