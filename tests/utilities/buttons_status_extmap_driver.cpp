/*
 * Lets a test drive a modal dialog: the dialog runs on the calling thread while a second thread
 * polls for its windows and sends or posts messages to them. RunDialog ties this together by
 * waiting for the window, calling the caller's steps and checking that the dialog closed. Waits go
 * through WaitFor, which polls a condition under a time limit, and owned windows are found by
 * enumerating the owner's thread. If the dialog fails to appear or to close, CancelEverything
 * cancels the thread's dialogs so that DoModal can return and the driver can be joined.
 */
#include "buttons_status_extmap_driver.h"

#include <gtest/gtest.h>

#include <thread>

#include "message_box_check.h"

namespace utiltest {

namespace {

struct OwnedSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK MatchOwned(HWND window, LPARAM lParam)
{
    OwnedSearch& search = *reinterpret_cast<OwnedSearch*>(lParam);
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.owner) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, ARRAYSIZE(className));
    if (wcscmp(className, L"#32770") == 0)
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

BOOL CALLBACK MatchAnyDialog(HWND window, LPARAM lParam)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, ARRAYSIZE(className));
    if (wcscmp(className, L"#32770") != 0)
        return TRUE;
    *reinterpret_cast<bool*>(lParam) = true;
    return FALSE;
}

bool AnyDialog(DWORD thread)
{
    bool found = false;
    EnumThreadWindows(thread, MatchAnyDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void CancelEverything(DWORD thread)
{
    // Cancelling one dialog can leave another behind it, so each pass cancels whatever the thread
    // still has. The loop ends on a pass that finds none, or at the default timeout.
    WaitFor([&] {
        if (!AnyDialog(thread))
            return true;
        EnumThreadWindows(thread, CancelDialog, 0);
        return false;
    });
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: start
        // 0xFFFFFFF0 and now 0x10 give 0x20, which is 32 ms.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

INT_PTR RunDialog(Dialog& dialog, const std::function<void(HWND dialog)>& drive)
{
    const DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND window = nullptr;
        if (!WaitFor([&] {
                window = dialog.hwnd();
                return window && IsWindowVisible(window);
            })) {
            ADD_FAILURE() << "the dialog did not show";
            CancelEverything(thread);
            return;
        }
        drive(window);
        if (!WaitClosed(window)) {
            ADD_FAILURE() << "the dialog is still open";
            CancelEverything(thread);
        }
    });
    const INT_PTR result = dialog.DoModal();
    // The driver captures locals by reference and may still be in drive or WaitClosed when DoModal
    // returns, so it must end before they go.
    driver.join();
    return result;
}

HWND WaitForOwned(HWND owner, DWORD timeoutMs)
{
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    OwnedSearch search = {owner, nullptr};
    WaitFor(
        [&] {
            // The call's result says nothing useful here, because a callback that stops at a match
            // also makes it return FALSE; search.found carries the answer.
            EnumThreadWindows(thread, MatchOwned, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ItemText(HWND dialog, int id)
{
    return TextOf(GetDlgItem(dialog, id));
}

std::wstring CaptionOf(HWND window)
{
    return TextOf(window);
}

std::wstring MessageText(HWND box)
{
    // Windows keeps a message box's text in static 0xFFFF, Wine in static 100.
    for (int id : {0xFFFF, 100}) {
        HWND text = GetDlgItem(box, id);
        if (text)
            return TextOf(text);
    }
    return std::wstring();
}

void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PostClick(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Answer(HWND box, int id)
{
    if (boxcheck::IsMessageBox(box)) {
        EXPECT_TRUE(boxcheck::FitsTheScreen(box)) << testing::PrintToString(CaptionOf(box));
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

bool WaitClosed(HWND window)
{
    return WaitFor([&] { return !IsWindow(window); });
}

}  // namespace utiltest
