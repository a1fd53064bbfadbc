// The link dialog (119), the page-info dialog (120) and the file chooser.
#pragma once
#include <windows.h>

// Modes of the link dialog.
enum LinkDialogMode { AssignItem = 0, AssignDirectory = 1, RenameFile = 2 };

// Filter sets of the file chooser.
enum FileFilterSet { AnyFiles = 0, Programs = 1, Skins = 2, AnyFilesForFolder = 3 };

// The file name of path (after its last "\"), at most 29 characters, optionally
// without its extension. Returns its length.
int FileNamePart(const wchar_t* path, wchar_t* out, bool dropExtension);

// The file chooser, starting in the folder of path (120 characters); returns
// true when a file was chosen, whose full path is then in path.
bool ChooseFile(wchar_t* path, HWND owner, FileFilterSet set, const wchar_t* title);

// How a dialog template is laid out: in the device's dialog units, as the
// utilities' dialogs are (DeviceDialogBox), or in the units of the template as
// the dialog manager here measures them (the month calendar of dialog 122,
// which sizes itself to the calendar).
enum class DialogLayout { DeviceUnits, AsDesigned };

// Runs the dialog template templateId of the program's resources modally with
// procedure, the one runner of the home screen's dialogs; 0 when the template
// is missing or cannot be shown, else what the dialog ended with.
INT_PTR RunDialog(HWND owner, int templateId, DLGPROC procedure, LPARAM parameter,
                  DialogLayout layout = DialogLayout::DeviceUnits);

// Runs the link dialog on ItemTable entry selectedItem. Returns 1 when the
// item has a label (in rename mode: a changed one), else 0.
INT_PTR RunLinkDialog(HWND owner, LinkDialogMode mode);

// Runs the page-info dialog; it always reports a change (IDOK).
INT_PTR RunPageInfoDialog(HWND owner);

INT_PTR CALLBACK LinkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PageInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
