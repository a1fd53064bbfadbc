/*
 * Loads each row's program path from the registry into buttonPaths when the dialog opens, lets the
 * file picker replace paths one row at a time, and writes them back only on IDOK. One row index
 * selects the registry key, the path buffer and the row's controls together. keepStored_ runs
 * beside the buffers and tells SaveMappings which rows to leave alone.
 */
#include "buttons_dialog.h"

#include <cwchar>
#include <string>

#include "getdisk.h"
#include "resource.h"

namespace {

// Pairs of description and pattern, each NUL-terminated, ended by an empty
// string.
const wchar_t kFilter[] = L"Any (*.*)\0*.*\0Program (*.exe)\0*.exe\0Web (*.html)\0*.html;*.htm\0";

// A row's top is 32 * row + 10, so row 0 starts at 10 and row 7 at 234.
constexpr int kRowPitch = 32;
constexpr int kFirstRowTop = 10;

}  // namespace

ButtonsDialog::ButtonsDialog() = default;

const MessageMapEntry* ButtonsDialog::MessageMap() const
{
    // The handlers take no argument, so each button's row is fixed as a template argument. The
    // control ids must therefore run consecutively from IDC_BUTTONS_PICK0.
    static const MessageMapEntry map[] = {
        OnClicked(IDC_BUTTONS_PICK0 + 0, &ButtonsDialog::OnChooseRow<0>),
        OnClicked(IDC_BUTTONS_PICK0 + 1, &ButtonsDialog::OnChooseRow<1>),
        OnClicked(IDC_BUTTONS_PICK0 + 2, &ButtonsDialog::OnChooseRow<2>),
        OnClicked(IDC_BUTTONS_PICK0 + 3, &ButtonsDialog::OnChooseRow<3>),
        OnClicked(IDC_BUTTONS_PICK0 + 4, &ButtonsDialog::OnChooseRow<4>),
        OnClicked(IDC_BUTTONS_PICK0 + 5, &ButtonsDialog::OnChooseRow<5>),
        OnClicked(IDC_BUTTONS_PICK0 + 6, &ButtonsDialog::OnChooseRow<6>),
        OnClicked(IDC_BUTTONS_PICK0 + 7, &ButtonsDialog::OnChooseRow<7>),
        OnClicked(IDOK, &ButtonsDialog::SaveMappings),
        // IDCANCEL: the frame's default, the dialog ends and nothing is written.
        kEndOfMessageMap,
    };
    return map;
}

void ButtonsDialog::OnInit()
{
    SetWindowPos(Item(IDC_BUTTONS_PICTURE), nullptr, 4, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (int row = 0; row < buttons::kRows; ++row) {
        // A value that does not fit leaves the buffer empty, so the row's label is blank although
        // the registry still holds a path.
        keepStored_[row] = buttons::ReadMapping(row, buttonPaths[row]) == buttons::ReadResult::TooLong;
        ShowLabel(row);
        // Each row level with its picture in the bitmap.
        const int top = kRowPitch * row + kFirstRowTop;
        SetWindowPos(Item(IDC_BUTTONS_LABEL0 + row), nullptr, 40, top, 155, 20, SWP_NOZORDER);
        SetWindowPos(Item(IDC_BUTTONS_PICK0 + row), nullptr, 200, top, 30, 20, SWP_NOZORDER);
    }
}

void ButtonsDialog::ShowLabel(int row)
{
    SetWindowTextW(Item(IDC_BUTTONS_LABEL0 + row), buttons::DisplayNameOf(buttonPaths[row]).c_str());
}

void ButtonsDialog::ChooseProgram(int row)
{
    if (!PickFile(buttonPaths[row]))
        return;
    // The buffer now holds a complete path, so SaveMappings may replace the stored value that did
    // not fit.
    keepStored_[row] = false;
    ShowLabel(row);
}

bool ButtonsDialog::PickFile(wchar_t* path)
{
    // "\Windows\calc.exe" starts the picker in "\Windows" with "calc.exe" filled in; an empty path
    // gives "\" for both.
    const buttons::PickerStart start = buttons::PickerStartOf(path);
    wchar_t file[buttons::kPathCount] = {};
    // A starting name too long for the picker's buffer is not cut into another
    // name: the picker then starts without one.
    if (start.fileName.size() < ARRAYSIZE(file))
        std::wmemcpy(file, start.fileName.c_str(), start.fileName.size() + 1);

    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.lpstrFilter = kFilter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = ARRAYSIZE(file);
    request.lpstrInitialDir = start.folder.c_str();
    request.lpstrTitle = L"File Name";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // The frame makes the dialog the picker's owner.
    const BOOL chosen = Dialog::PickFile(&request);
    // Makes sure the wcslen below stops inside the buffer.
    file[ARRAYSIZE(file) - 1] = L'\0';
    if (!chosen || file[0] == L'\0')
        return false;
    // The row's path changes only after a confirmed choice. Both buffers hold kPathCount units, so
    // the terminator fits too.
    std::wmemcpy(path, file, std::wcslen(file) + 1);
    return true;
}

void ButtonsDialog::SaveMappings()
{
    for (int row = 0; row < buttons::kRows; ++row) {
        if (!keepStored_[row])
            buttons::WriteMapping(row, buttonPaths[row]);
    }
    // The values are already written here, so answering No skips the flush but does not undo them.
    if (ShowMessage(L"Make changes permanent?", L"Button Mapper", MB_YESNO | MB_ICONQUESTION) == IDYES)
        CGDFlushRegistry();
    EndDialog(IDOK);
}
