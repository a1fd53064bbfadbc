/*
 * Shows the choice of default menu and writes it to the registry when applied. InitInstance copies
 * the home screen's path from the command line and runs the dialog; a click on either menu button
 * only rewrites the Tools icon's caption. Applying reads the buttons into a MenuChoice, makes the
 * planned changes, flushes the registry if none failed or the user agrees, and closes the dialog.
 */
#include "shellpick_dialog.h"

#include "getdisk.h"
#include "resource.h"

namespace {

const wchar_t* const kCaption = L"Change Default Menu";

const MessageMapEntry kShellPickMap[] = {
    OnClicked(IDC_MAKER_MENU, &ShellPickDialog::OnMenuChoice),
    OnClicked(IDC_HOME_SCREEN, &ShellPickDialog::OnMenuChoice),
    OnClicked(IDC_APPLY, &ShellPickDialog::OnApply),
    kEndOfMessageMap,
};

}  // namespace

ShellPickDialog::ShellPickDialog(const wchar_t* shellPath) : shellPath(shellPath) {}

const MessageMapEntry* ShellPickDialog::MessageMap() const
{
    return kShellPickMap;
}

void ShellPickDialog::OnInit()
{
    if (const wchar_t* name = ShellName(shellPath))
        SetDlgItemTextW(hwnd(), IDC_HOME_SCREEN, name);
    CheckDlgButton(hwnd(), IDC_HOME_SCREEN, BST_CHECKED);
    CheckDlgButton(hwnd(), IDC_TOOLS_ICON, BST_CHECKED);
    CheckDlgButton(hwnd(), IDC_ROCKET_ICON, BST_CHECKED);
}

void ShellPickDialog::OnMenuChoice()
{
    UpdateToolsCaption();
}

void ShellPickDialog::OnApply()
{
    ApplyMenuChoice();
}

void ShellPickDialog::UpdateToolsCaption()
{
    SetDlgItemTextW(hwnd(), IDC_TOOLS_ICON,
                    IsDlgButtonChecked(hwnd(), IDC_MAKER_MENU) ? L"Map the Settings Hard Icon to the Settings Menu"
                                                               : L"Map the Settings Hard Icon to the Casio Menu");
}

void ShellPickDialog::ApplyMenuChoice()
{
    if (!ShellName(shellPath)) {
        // Without the home screen's full path there is nothing sensible to register.
        ShowMessage(L"The home screen's full path is missing from the command line, so no menu was changed.\n"
                    L"Start this program from the home screen's menu.",
                    kCaption, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        // EndDialog only asks the modal loop to stop; without the return the registry part would
        // still run.
        return;
    }
    MenuChoice choice;
    // Any checked state counts, as the maker's menu button is tested for zero only.
    choice.makerMenu = IsDlgButtonChecked(hwnd(), IDC_MAKER_MENU) != BST_UNCHECKED;
    choice.keepRunning = IsDlgButtonChecked(hwnd(), IDC_LOW_MEMORY) == BST_CHECKED;
    choice.rocketIcon = IsDlgButtonChecked(hwnd(), IDC_ROCKET_ICON) == BST_CHECKED;
    choice.toolsIcon = IsDlgButtonChecked(hwnd(), IDC_TOOLS_ICON) == BST_CHECKED;

    FailureReport report;
    // The plan is built once, before the first change, and a failed change does not stop the ones
    // after it.
    for (const RegistryChange& change : PlanMenuChoice(choice, shellPath, IsNewSystem())) {
        if (!ApplyChange(change))
            report.Add(change.failureLine);
    }
    // The changes that worked are already in the registry; the answer to the question decides only
    // about the flush.
    if (report.Empty()) {
        CGDFlushRegistry();
    } else if (ShowMessage(report.Question().c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CGDFlushRegistry();
    }
    ShowMessage(L"Changes will take place after you reset the device.", kCaption, MB_OK);
    EndDialog(IDOK);
}

BOOL ShellPickApp::InitInstance()
{
    ShellPickDialog dialog(shellPath);
    // The dialog keeps a pointer to this buffer, not a copy, so it can be filled after
    // construction, but it must be filled before DoModal, as OnInit reads the name from it.
    CopyCommandLine(commandLine(), shellPath, ARRAYSIZE(shellPath));
    mainDialog = &dialog;
    dialog.DoModal();
    mainDialog = nullptr;
    return FALSE;
}
