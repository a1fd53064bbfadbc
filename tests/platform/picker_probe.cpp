// Shows the device's file picker as the home screen's file chooser does, for a
// look at it on the device's screen: picker_probe [FOLDER [FILE NAME]].
// The chosen path (or "cancelled") is shown afterwards.
#include <windows.h>

#include <string>

#include "device.h"
#include "file_picker.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    DeviceInitProcess();
    DeviceSetWorkArea();
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring folder = count > 1 ? arguments[1] : L"\\Nand Disk\\My Documents";
    wchar_t file[120] = {};
    if (count > 2)
        lstrcpynW(file, arguments[2], ARRAYSIZE(file));
    LocalFree(arguments);

    static const wchar_t filters[] =
        L"Any (*.*)\0*.*\0Program (*.exe)\0*.exe\0Web (*.html)\0*.html;*.htm\0Velk Menu (*.vpg)\0*.vpg\0";
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.lpstrFilter = filters;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = ARRAYSIZE(file);
    request.lpstrInitialDir = folder.c_str();
    request.lpstrTitle = L"Choose file";
    request.Flags = OFN_NODEREFERENCELINKS | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    const BOOL chosen = picker::Pick(&request);
    DeviceMessageBox(nullptr, chosen ? file : L"cancelled", L"Picker probe", MB_OK);
    return chosen ? 0 : 1;
}
