// coshell.exe: the device shell process, the first program the device runs.
//
// It gives the screen its work area above the task bar (Wine keeps the work
// area per process, so every device program sets it again for itself through
// DeviceSetWorkArea), shows the device's task bar below it (task_bar.h: the
// running programs and the notification icons), starts the programs
// registered under HKEY_LOCAL_MACHINE "SOFTWARE\Casio\COShell\Startup\00",
// "\01" ... (value "File"; the home screen by default) through the device
// shell library, and then stays running. A press on
// one of the eight hard icons arrives as WM_COSHELL_HARDICON (wParam = icon
// 0..7) and starts the program under "SOFTWARE\Casio\COShell\HardIcon\0n"; a
// press on the menu button arrives as WM_COSHELL_MENUBUTTON and starts the one
// under "SOFTWARE\Casio\COShell\MainMenu"; WM_COSHELL_STARTUP starts the
// start-up programs again.
#include <windows.h>

#include <cwchar>

#include "coshell.h"
#include "device.h"
#include "scoped_win.h"
#include "coshell_window.h"
#include "task_bar.h"

namespace {

constexpr int kMaxStartupEntries = 100;

// The "File" value of an HKEY_LOCAL_MACHINE key, or false when there is none.
bool ReadFileValue(const wchar_t* keyName, wchar_t* buffer, DWORD count)
{
    LONG status;
    DWORD type = 0;
    DWORD bytes = (count - 1) * sizeof(wchar_t);
    {
        const ScopedRegKey key = OpenRegKey(HKEY_LOCAL_MACHINE, keyName, KEY_READ);
        if (!key)
            return false;
        status = RegQueryValueExW(key.get(), L"File", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[bytes / sizeof(wchar_t)] = 0;  // the value may lack its terminator
    return buffer[0] != 0;
}

void StartRegistered(HWND window, const wchar_t* keyName)
{
    wchar_t file[MAX_PATH + 1];
    if (ReadFileValue(keyName, file, ARRAYSIZE(file)))
        CoshExecute(window, file, nullptr);
}

// Startup\00, \01 ... in order, up to the first missing one.
void StartStartupPrograms(HWND window)
{
    for (int entry = 0; entry < kMaxStartupEntries; ++entry) {
        wchar_t keyName[64];
        swprintf(keyName, ARRAYSIZE(keyName), L"SOFTWARE\\Casio\\COShell\\Startup\\%02d", entry);
        if (!OpenRegKey(HKEY_LOCAL_MACHINE, keyName, KEY_READ))
            return;
        StartRegistered(window, keyName);
    }
}

void OnHardIcon(HWND window, WPARAM icon)
{
    if (icon > 7)
        return;
    wchar_t keyName[64];
    swprintf(keyName, ARRAYSIZE(keyName), L"SOFTWARE\\Casio\\COShell\\HardIcon\\%02u",
             static_cast<unsigned>(icon));
    StartRegistered(window, keyName);
}

LRESULT CALLBACK ShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COSHELL_STARTUP:
        StartStartupPrograms(window);
        return 0;
    case WM_COSHELL_HARDICON:
        OnHardIcon(window, wParam);
        return 0;
    case WM_COSHELL_MENUBUTTON:
        StartRegistered(window, L"SOFTWARE\\Casio\\COShell\\MainMenu");
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    DeviceInitProcess();
    // One device shell per device: a second start only has the running shell
    // start its start-up programs again (those already running keep running).
    if (HWND running = FindWindowExW(HWND_MESSAGE, nullptr, kCoshellWindowClass, nullptr)) {
        PostMessageW(running, WM_COSHELL_STARTUP, 0, 0);
        return 0;
    }

    DeviceSetWorkArea();

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ShellProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kCoshellWindowClass;
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND window = CreateWindowExW(0, kCoshellWindowClass, L"COShell", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, instance, nullptr);
    if (!window)
        return 1;
    // Before the start-up programs, so that their task-bar icons come here.
    if (!CreateTaskBar(instance))
        return 1;

    StartStartupPrograms(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
