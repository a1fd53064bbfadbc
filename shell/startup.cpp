/*
 * Takes the program from its entry point to the message loop. VelkMenuMain first gives way to a
 * copy that already runs, then allocates the shared state, derives the program folder and page
 * path, and calls StartShell, which sets up fonts, windows, page and PIM data in turn. The state
 * has to be allocated before paths is touched, and the main window has to exist before
 * RunAutostart passes it on with each program. When StartShell returns false, the loop is not
 * entered and the exit code is 0.
 */
#include "startup.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "commands.h"
#include "coshell.h"
#include "device.h"
#include "device_path.h"
#include "getdisk.h"
#include "main_window.h"
#include "pages.h"
#include "paint.h"
#include "pim_images.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_window.h"
#include "scoped_win.h"
#include "skin.h"
#include "state.h"
#include "text.h"


namespace {


// The key is opened, not created: where it does not exist, the function returns and no version is
// stored.
void WriteVersionKey()
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\MENU\\VelkMenuII Velk Menu II\\VERSION", 0, KEY_SET_VALUE,
                      &opened) != ERROR_SUCCESS)
        return;
    {
        ScopedRegKey key(opened);
        DWORD major = 1, minor = 0;
        RegSetValueExW(key.get(), L"MAJOR", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&major), sizeof(major));
        RegSetValueExW(key.get(), L"MINOR", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&minor), sizeof(minor));
    }
    // The inner block has closed by now, so the ScopedRegKey is already destroyed when the flush
    // runs.
    CGDFlushRegistry();
}

// Looks for a card up to six times and sleeps 500 ms after each miss, so a device without one
// starts about 3 seconds later. Running out of attempts is not reported: start-up goes on either
// way.
void WaitForStorageCard()
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        WIN32_FIND_DATAW data;
        if (ScopedFind(FindFirstFlashCard(&data)))
            return;
        Sleep(500);
    }
}

}  // namespace

void InitialisePaths(const wchar_t* modulePath, const wchar_t* commandLine)
{
    wchar_t* folder = paths->programFolder;
    CopyText(folder, kTargetChars, modulePath);
    // The prefix is 13 characters long, so folder + 13 is the rest of the path: "\Program
    // Disk\Velk\menu.exe" becomes "\Nand Disk\Program Files\Velk\menu.exe", and the loop below
    // cuts that to "\Nand Disk\Program Files\Velk\".
    if (wcsncmp(folder, L"\\Program Disk", 13) == 0) {
        wchar_t remapped[kTargetChars];
        CopyText(remapped, kTargetChars, L"\\Nand Disk\\Program Files");
        AppendText(remapped, kTargetChars, folder + 13);
        CopyText(folder, kTargetChars, remapped);
    }
    // Keep the folder with its closing backslash.
    for (size_t i = TextLength(folder, kTargetChars); i > 1; --i) {
        if (folder[i - 1] == L'\\') {
            folder[i] = 0;
            break;
        }
    }
    if (!commandLine || TextLength(commandLine, kPageCommandLineMinChars) < kPageCommandLineMinChars) {
        CopyText(paths->pagePath, kTargetChars, folder);
        AppendText(paths->pagePath, kTargetChars, L"page01.vpg");
    } else {
        CopyText(paths->pagePath, kTargetChars, commandLine);
    }
}

int VelkMenuMain(HINSTANCE instance, const wchar_t* commandLine)
{
    DeviceInitProcess();
    // This test comes before any allocation, so a second start only brings the running window
    // forward and has nothing to free.
    if (HWND running = FindWindowW(kMainWindowClass, kMainWindowTitle)) {
        SetForegroundWindow(running);
        return 0;
    }
    InitCommonControls();
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
    classes.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&classes);

    if (!AllocateShellState())
        return 0;
    wchar_t modulePath[kTargetChars];
    DeviceModuleFileName(nullptr, modulePath, kTargetChars);
    InitialisePaths(modulePath, commandLine);
    if (!StartShell(instance))
        return 0;

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; comparing with > 0 ends the loop in both
    // cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

bool RegisterClasses(HINSTANCE instance)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.lpszClassName = kMainWindowClass;
    bool registered = RegisterClassW(&windowClass) != 0;
    windowClass.lpfnWndProc = PimWindowProc;
    windowClass.lpszClassName = kPimWindowClass;
    // The second class is registered even when the first failed, because the call stands left of
    // the &&; the result is true only if both succeeded.
    return (RegisterClassW(&windowClass) != 0) && registered;
}

bool StartShell(HINSTANCE instance)
{
    shellInstance = instance;
    RegisterClasses(instance);
    WriteVersionKey();

    pageNumber = 1;
    mainFont = kDefaultMainFontCode;
    smallFont = kDefaultSmallFontCode;
    mainFontHandle = CreateSkinFont(mainFont);
    smallFontHandle = CreateSkinFont(smallFont);
    ReadOwnerName();
    pimIcons = ImageList_Create(12, 12, ILC_MASK | ILC_COLOR24, kPimImageCount, 0);
    WaitForStorageCard();

    mainWindow = DeviceCreateWindow(0, kMainWindowClass, kMainWindowTitle, WS_VISIBLE, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                    nullptr);
    if (!mainWindow)
        return false;
    // The stylus held down now: the high bit. The low bit only says it went down
    // at some time since the last call, which an earlier tap leaves set.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && AskInitialisePages())
        return false;
    RunAutostart();
    AddTaskbarIcons();

    LoadSharedItems();
    LoadPage();
    LoadIconStrips();

    LoadSystemImageLists();
    RefreshItemIcons(-1);

    // Created without WS_VISIBLE, unlike the main window. LayoutPimWindow is called only after the
    // appointments and tasks have been read.
    pimWindow = CreateWindowExW(WS_EX_CLIENTEDGE, kPimWindowClass, L"", WS_CHILD | WS_BORDER, 10, 50, 150, 200,
                                mainWindow, nullptr, instance, nullptr);
    if (!pimWindow)
        return false;
    ReadAppointmentSummary();
    ReadTasks();
    LayoutPimWindow();

    ShowWindow(mainWindow, SW_SHOW);
    InvalidateRect(mainWindow, nullptr, FALSE);
    UpdateWindow(mainWindow);
    return true;
}

void ReadOwnerName()
{
    paths->ownerName[0] = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"ControlPanel\\Owner", 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return;
    ScopedRegKey key(opened);
    // The name is the value's first characters, whatever the value's type and
    // length.
    BYTE buffer[560] = {};
    // One character less than the buffer holds is offered to the registry, so the zeroed last
    // character stays as a terminator even if the value was stored without one.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    LONG result = RegQueryValueExW(key.get(), L"Owner", nullptr, nullptr, buffer, &size);
    if (result == ERROR_MORE_DATA) {
        // On ERROR_MORE_DATA, size holds the full length of the value, which is more than the 558
        // bytes offered. The whole value is read into a block of that length, and copying its
        // first 558 bytes therefore stays inside the block.
        if (BYTE* whole = static_cast<BYTE*>(calloc(size + sizeof(wchar_t), 1))) {
            if (RegQueryValueExW(key.get(), L"Owner", nullptr, nullptr, whole, &size) == ERROR_SUCCESS)
                memcpy(buffer, whole, sizeof(buffer) - sizeof(wchar_t));
            free(whole);
        }
    } else if (result != ERROR_SUCCESS) {
        buffer[0] = buffer[1] = 0;
    }
    key.reset();
    wchar_t name[kOwnerNameChars];
    memcpy(name, buffer, sizeof(name));
    // At most 31 characters of the name survive; the 32nd place is overwritten with the
    // terminator.
    name[kOwnerNameChars - 1] = 0;
    CopyText(paths->ownerName, kOwnerNameChars, name);
}

void RunAutostart()
{
    wchar_t folder[kTargetChars];
    wchar_t pattern[kTargetChars];
    if (!JoinDevicePath(folder, paths->programFolder, L"autostart") || !JoinDevicePath(pattern, folder, L"*.*"))
        return;
    WIN32_FIND_DATAW found;
    ScopedFind search(DeviceFindFirstFile(pattern, &found));
    if (!search)
        return;
    do {
        // In a do-while loop, continue jumps to the condition, so DeviceFindNextFile still moves
        // on to the next entry after a skipped one.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        wchar_t target[kTargetChars];
        // A name that does not fit the device shell's 120 characters is not cut
        // into another file's name.
        if (!JoinDevicePath(target, folder, found.cFileName))
            continue;
        CoshExecute(mainWindow, target, nullptr);
    } while (DeviceFindNextFile(search.get(), &found));
}

bool AskInitialisePages()
{
    // Yes deletes the page files and lets start-up go on, before LoadPage has run. No calls
    // StartMakerMenu and returns true, which makes StartShell give up. Cancel goes on with the
    // files untouched.
    int answer = DeviceMessageBox(nullptr, L"Do you want to initialize the page files?\n\"No\" aborts the application.",
                                  kMessageCaption, MB_YESNOCANCEL | MB_TOPMOST);
    if (answer == IDYES) {
        for (int n = 0; n <= kLastPage; ++n) {
            wchar_t file[MAX_PATH];
            // The folder already ends in a backslash, so the name follows directly; n = 7 gives
            // "page07.vpg", the same two-digit form as the default "page01.vpg".
            _snwprintf(file, ARRAYSIZE(file), L"%lspage%2.2d.vpg", paths->programFolder, n);
            file[ARRAYSIZE(file) - 1] = 0;
            DeleteFileW(file);
        }
        return false;
    }
    if (answer == IDNO) {
        StartMakerMenu();
        return true;
    }
    return false;
}
