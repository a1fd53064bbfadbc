#include "main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <initializer_list>

#include "coshell.h"
#include "commands.h"
#include "device.h"
#include "pages.h"
#include "paint.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_window.h"
#include "resource.h"
#include "scoped_win.h"
#include "start_menu.h"
#include "state.h"
#include "stylus.h"
#include "stylus_menu.h"
#include "text.h"

namespace {

void AddTaskbarIcon(UINT id, UINT message, int iconResource, HICON& kept)
{
    kept = static_cast<HICON>(LoadImageW(shellInstance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON, 16, 16, 0));
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = mainWindow;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = message;
    data.hIcon = kept;
    Shell_NotifyIconW(NIM_ADD, &data);
}

void RemoveTaskbarIcon(UINT id)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = mainWindow;
    data.uID = id;
    Shell_NotifyIconW(NIM_DELETE, &data);
}

// The skin's memory DC, menu 125 with its options and items submenus, and the
// start menu.
void OnCreate()
{
    {
        ScopedWindowDc screen(nullptr);
        skinDC = CreateCompatibleDC(screen.get());
    }
    shellMenu = LoadMenuW(shellInstance, MAKEINTRESOURCEW(IDR_SHELL_MENU));
    optionsMenu = GetSubMenu(shellMenu, 3);
    itemsMenu = GetSubMenu(shellMenu, 2);
    CheckMenuItem(optionsMenu, ID_SAVE_CHANGES, MF_BYCOMMAND | (saveChanges ? MF_CHECKED : MF_UNCHECKED));
    CreateStartMenu();
}

// The home screen's orderly shutdown: the page is saved when it changed, the
// button colour the skin set goes back to the system's grey, and everything
// the run made goes.
void OnDestroy()
{
    SaveIfChanged();
    if (GetSysColor(COLOR_BTNFACE) != RGB(192, 192, 192)) {
        INT element = COLOR_BTNFACE;
        COLORREF grey = RGB(192, 192, 192);
        SetSysColors(1, &element, &grey);
    }
    CloseKept<ScopedMemoryDc>(skinDC);
    CloseKept<ScopedBitmap>(skinBitmap);
    DestroyMenu(shellMenu);
    shellMenu = optionsMenu = itemsMenu = nullptr;
    FreeShellState();
    RemoveTaskbarIcon(kStartMenuIconId);
    RemoveTaskbarIcon(kCloseAppIconId);
    for (HICON& icon : taskbarIcons)
        CloseKept<ScopedIcon>(icon);
    ReleaseStartMenu();
    for (HFONT* font : {&mainFontHandle, &smallFontHandle})
        CloseKept<ScopedFont>(*font);
    if (pimIcons)
        ImageList_Destroy(pimIcons);
    pimIcons = nullptr;
    mainWindow = nullptr;
    pimWindow = nullptr;
    PostQuitMessage(0);
}

void OnPaint(HWND window)
{
    ScopedPaint paint(window);
    PaintPage(paint.get());
}

// Another page is loaded (SwitchPage): draw it and lay out the PIM window on it.
void OnPageShown()
{
    if (mainWindow) {
        InvalidateRect(mainWindow, nullptr, FALSE);
        UpdateWindow(mainWindow);
    }
    LayoutPimWindow();
}

// Reloads the shared links and the page, as when assign saved them.
void OnReloadRequest(HWND window, WPARAM wParam)
{
    if (wParam != kReloadRequestWParam)
        return;
    LoadSharedItems();
    LoadPage();
    RefreshItemIcons(-1);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void OnKeyDown(HWND window, WPARAM key)
{
    if (key == VK_UP)
        TrackStylusMenu(optionsMenu, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 110, 292, window);
}

// The first task-bar icon: the start menu and task list.
void OnStartMenuIcon(HWND window, LPARAM notification)
{
    if (DeviceIsTrayTap(notification))
        ShowStartPopup(window);
}

// The second task-bar icon: close the program in front, then show the page.
void OnCloseAppIcon(HWND window, LPARAM notification)
{
    if (!DeviceIsTrayTap(notification))
        return;
    HWND front = GetForegroundWindow();
    if (front != window)
        PostMessageW(front, WM_CLOSE, 0, 0);
    SetForegroundWindow(window);
}

// The device woke up: the PIM day becomes today, and the summaries are read
// again when the day has changed since they were built. A day view left open
// would show the old day, so it is put away.
void OnPowerBroadcast(HWND window)
{
    pimDate = LocalNow();
    if (DateStampOf(pimDate) != dateStamp) {
        ReadAppointmentSummary();
        ReadTasks();
        // The widgets show the new day as soon as the screen is back on.
        InvalidateRect(window, nullptr, FALSE);
    }
    if (pimMode && pimWindow) {
        ShowWindow(pimWindow, SW_HIDE);
        SetFocus(window);
    }
}

}  // namespace

void AddTaskbarIcons()
{
    AddTaskbarIcon(kStartMenuIconId, kStartMenuNotification, IDI_START_MENU, taskbarIcons[0]);
    AddTaskbarIcon(kCloseAppIconId, kCloseAppNotification, IDI_CLOSE_APP, taskbarIcons[1]);
}

void OnShellCommandLine(HWND window, LPARAM cookie)
{
    wchar_t commandLine[kTargetChars];
    commandLine[0] = 0;
    const bool delivered = CoshGetCommandLine(window, cookie, commandLine, sizeof(commandLine)) != 0;
    // kStayBehindCommandLine asks the home screen to stay behind; it names no page.
    const bool background = delivered && wcscmp(commandLine, kStayBehindCommandLine) == 0;
    if (delivered && commandLine[0] && !background) {
        commandLine[kTargetChars - 1] = 0;
        SaveIfChanged();
        CopyText(paths->pagePath, kTargetChars, commandLine);
        // Names no page uses, so that the skin bitmap is loaded again.
        CopyText(paths->skinBitmapPath, kTargetChars, L"zzz.bmp");
        CopyText(paths->skinTextPath, kTargetChars, L"zzz.txt");
        LoadSharedItems();
        LoadPage();
        RefreshItemIcons(-1);
        selectedItem = -1;
        pressShown = false;
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    if (!background)
        SetForegroundWindow(window);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        SetPageShownHandler(OnPageShown);
        OnCreate();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_SYSCOLORCHANGE:
        CreateMenuBrushes();
        return 0;
    case WM_MEASUREITEM:
        MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        DrawMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown(window, wParam);
        return 0;
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        OnHoldTimer(window);
        return 0;
    case WM_LBUTTONDOWN:
        OnStylusDown(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnStylusMove(window, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnStylusUp(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_POWERBROADCAST:
        OnPowerBroadcast(window);
        return 0;
    case kStartMenuNotification:
        OnStartMenuIcon(window, lParam);
        return 0;
    case kPimNotification:
        return 0;
    case kCloseAppNotification:
        OnCloseAppIcon(window, lParam);
        return 0;
    case kReloadRequest:
        OnReloadRequest(window, wParam);
        return 0;
    case WM_COSH_COMMANDLINE:
        OnShellCommandLine(window, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
