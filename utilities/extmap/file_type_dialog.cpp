#include "file_type_dialog.h"

#include "file_binding.h"
#include "getdisk.h"
#include "resource.h"

namespace {

const wchar_t kCaption[] = L"Velk Menu";
// "Any (*.*)|*.*||" and "Program (*.exe)|*.exe||" as the picker takes them.
const wchar_t kAnyFilter[] = L"Any (*.*)\0*.*\0";
const wchar_t kProgramFilter[] = L"Program (*.exe)\0*.exe\0";

}  // namespace

FileTypeDialog::FileTypeDialog() = default;

const MessageMapEntry* FileTypeDialog::MessageMap() const
{
    static const MessageMapEntry map[] = {
        OnClicked(IDC_EXTMAP_CHOOSE_EXTENSION, &FileTypeDialog::ChooseExtension),
        OnClicked(IDC_EXTMAP_CHOOSE_PROGRAM, &FileTypeDialog::ChooseOpenProgram),
        OnClicked(IDC_EXTMAP_APPLY, &FileTypeDialog::ApplyBinding),
        OnClicked(IDOK, &FileTypeDialog::ConfirmFlush),
        // IDCANCEL: the frame's default, the dialog ends.
        kEndOfMessageMap,
    };
    return map;
}

namespace {

// Runs the picker as the framework's open-file dialog does and reads back the
// extension, the file name and the path, all empty when it was cancelled.
extmap::PickedFile Pick(Dialog& owner, const wchar_t* filter, const wchar_t* defaultExtension)
{
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = ARRAYSIZE(file);
    request.lpstrDefExt = defaultExtension;
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const BOOL chosen = owner.PickFile(&request);
    return extmap::PickedFileOf(request, chosen);
}

}  // namespace

void FileTypeDialog::ChooseExtension()
{
    chosenExtension = Pick(*this, kAnyFilter, nullptr).extension;
    if (extmap::IsRefusedExtension(chosenExtension)) {
        ShowMessage(L"Can't associate that file type", kCaption, MB_OK | MB_ICONEXCLAMATION);
        chosenExtension.clear();
    }
    SetWindowTextW(Item(IDC_EXTMAP_EXTENSION), chosenExtension.c_str());
}

void FileTypeDialog::ChooseOpenProgram()
{
    const extmap::PickedFile picked = Pick(*this, kProgramFilter, L"exe");
    chosenProgram = picked.path;
    SetWindowTextW(Item(IDC_EXTMAP_PROGRAM), picked.fileName.c_str());
}

void FileTypeDialog::ApplyBinding()
{
    // Nothing is shown on success or failure: the labels keep their texts.
    extmap::ApplyBinding(chosenExtension, chosenProgram, [this] {
        return ShowMessage(L"An association may already exist for this file type.  Do you wish to override it?",
                           kCaption, MB_YESNO | MB_ICONQUESTION) != IDNO;
    });
}

void FileTypeDialog::ConfirmFlush()
{
    if (ShowMessage(L"Make changes permanent?", kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        CGDFlushRegistry();
    EndDialog(IDOK);
}
