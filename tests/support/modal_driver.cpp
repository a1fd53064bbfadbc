/*
 * Lets a test operate windows whose modal loop holds up its own thread. RunModal, RunDialog and
 * WithDialog start a driver thread that polls for the window, hands it to the callback, waits for
 * it to close and is joined before they return. RunScripted stays on one thread instead: a timer
 * fires inside the modal loop, and its callback answers popups and starts the script, with the
 * state of the run kept in one global. Windows are found by enumerating those of a thread and
 * filtering them by class, visibility, caption and owner.
 */
#include "modal_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "message_box_check.h"
#include "utility_frame.h"

namespace modal {

namespace {

constexpr DWORD kPollMs = 20;

struct DialogSearch {
    const std::wstring* caption;
    HWND owner;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam)
{
    DialogSearch& search = *reinterpret_cast<DialogSearch*>(lParam);
    if (!IsDialogWindow(window) || !IsWindowVisible(window))
        return TRUE;
    if (!search.caption->empty() && TextOf(window) != *search.caption)
        return TRUE;
    if (search.owner && GetWindow(window, GW_OWNER) != search.owner)
        return TRUE;
    search.found = window;
    // Ends the enumeration, so the first match is the one kept.
    return FALSE;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM lParam)
{
    if (IsDialogWindow(window))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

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

void ExpectFitsIfMessageBox(HWND window)
{
    if (boxcheck::IsMessageBox(window)) {
        EXPECT_TRUE(boxcheck::FitsTheScreen(window)) << testing::PrintToString(TextOf(window));
    }
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 0x20, or 32 ms.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG message;
        // The time limit is not looked at while messages are being handled: a message that opens a
        // modal loop keeps this call inside DispatchMessageW until that loop ends.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return true;
}

// The message is handled by the window's own thread, so a call from a driver thread returns only
// once that thread processes messages. Text beyond 1023 characters is cut off.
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

std::vector<std::wstring> ComboTexts(HWND combo)
{
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. 259 characters still
        // fit with the terminator; a longer entry is listed as an empty string, which keeps the
        // indexes in step with the combo box.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(ARRAYSIZE(text)))
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

bool IsDialogWindow(HWND window)
{
    // The class Windows gives to dialogs, message boxes included.
    return ClassOf(window) == L"#32770";
}

HWND FindDialog(DWORD thread, const std::wstring& caption, HWND owner)
{
    DialogSearch search = {&caption, owner, nullptr};
    EnumThreadWindows(thread, MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ThreadDialogs(DWORD thread)
{
    std::vector<HWND> dialogs;
    EnumThreadWindows(thread, CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

HWND WaitForOwned(HWND owner, DWORD timeoutMs)
{
    // The owner's thread is looked up once, before the wait; only windows of that thread are
    // searched.
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    OwnedSearch search = {owner, nullptr};
    WaitFor(
        [&] {
            EnumThreadWindows(thread, MatchOwned, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs)
{
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    HWND found = nullptr;
    WaitFor([&] { return (found = FindDialog(thread, std::wstring(), owner)) != nullptr; }, timeoutMs);
    return found;
}

bool WaitClosed(HWND window, DWORD timeoutMs)
{
    return WaitFor([&] { return !IsWindow(window); }, timeoutMs);
}

void CancelEverything(DWORD thread)
{
    // Cancels again on each poll, because closing one dialog may bring up another. The messages
    // are posted so that this thread does not block on a dialog's handler. The wait has the
    // default limit, after which dialogs may still be open.
    WaitFor([&] {
        const std::vector<HWND> dialogs = ThreadDialogs(thread);
        if (dialogs.empty())
            return true;
        for (HWND dialog : dialogs)
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return false;
    });
}

INT_PTR RunModal(const std::function<INT_PTR()>& run, const std::function<HWND()>& find,
                 const std::function<void(HWND)>& drive, const char* what)
{
    // Taken here, since inside the lambda the call would give the driver's thread instead of the
    // one that owns the dialogs.
    const DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND window = nullptr;
        if (!WaitFor([&] { return (window = find()) != nullptr; })) {
            ADD_FAILURE() << "the " << what << " did not show";
            // run() returns only when its modal loop ends, so the dialogs must be cancelled or the
            // test's thread would stay blocked.
            CancelEverything(thread);
            return;
        }
        drive(window);
        if (!WaitClosed(window)) {
            ADD_FAILURE() << "the " << what << " is still open";
            CancelEverything(thread);
        }
    });
    const INT_PTR result = run();
    // The driver uses this function's locals by reference, so it must finish before they go out of
    // scope.
    driver.join();
    return result;
}

INT_PTR RunDialog(Dialog& dialog, const std::function<void(HWND dialog)>& drive)
{
    return RunModal([&] { return dialog.DoModal(); },
                    [&]() -> HWND {
                        // hwnd() is polled from the driver's thread; the window counts as found
                        // only once it is visible.
                        HWND window = dialog.hwnd();
                        return window && IsWindowVisible(window) ? window : nullptr;
                    },
                    drive, "dialog");
}

bool WithDialog(const std::function<void()>& action, const std::function<void(HWND)>& drive)
{
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::atomic<bool> shown{false};
    std::thread driver([&] {
        HWND dialog = nullptr;
        // Ends when a dialog shows, when the action has returned or when the time runs out. In the
        // last two cases dialog stays null and drive is not called.
        WaitFor([&] { return done || (dialog = FindDialog(thread)) != nullptr; });
        if (!dialog)
            return;
        shown = true;
        ExpectFitsIfMessageBox(dialog);
        drive(dialog);
        if (!WaitClosed(dialog))
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    action();
    // Without this, an action that opens no dialog would leave the join waiting for the driver's
    // whole time limit.
    done = true;
    driver.join();
    return shown;
}

std::wstring MessageText(HWND box)
{
    // The device's message box (and Windows' own) keeps its text in static
    // 0xFFFF, Wine's own in static 100.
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
    ExpectFitsIfMessageBox(box);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// --- The scripted run, inside the dialog's modal loop ------------------------

namespace {

constexpr UINT kScriptPollMs = 15;

struct Scripted {
    Dialog* dialog = nullptr;
    Session* session = nullptr;
    const std::function<void(HWND)>* script = nullptr;
    bool scriptStarted = false;
    DWORD started = 0;
    std::set<HWND> seen;
};
// A timer procedure receives no pointer from its caller, so the run's state is global and only one
// scripted run can be active at a time.
Scripted scripted;

BOOL CALLBACK LongestStatic(HWND window, LPARAM param)
{
    auto* best = reinterpret_cast<std::wstring*>(param);
    if (ClassOf(window) == L"Static") {
        std::wstring text = TextOf(window);
        // Only a strictly longer text replaces the best one, so an icon's empty static loses to
        // the message, and the first of two equally long texts is kept.
        if (text.size() > best->size())
            *best = text;
    }
    return TRUE;
}

void HandlePopups()
{
    HWND main = scripted.dialog->hwnd();
    for (HWND window : ThreadDialogs(GetCurrentThreadId())) {
        // A popup that is not visible yet is skipped without being marked as seen, so a later tick
        // picks it up.
        if (window == main || !IsWindowVisible(window) || scripted.seen.count(window))
            continue;
        // Marked before the handler runs: if the handler processes messages, the timer can enter
        // this function again, and the popup must not be recorded twice.
        scripted.seen.insert(window);
        Popup popup;
        popup.window = window;
        popup.owner = GetWindow(window, GW_OWNER);
        // Read while the popup is still up, since ending it normally enables the owner again.
        popup.ownerEnabled = popup.owner && IsWindowEnabled(popup.owner);
        popup.caption = TextOf(window);
        EnumChildWindows(window, LongestStatic, reinterpret_cast<LPARAM>(&popup.text));
        if (boxcheck::IsMessageBox(window)) {
            EXPECT_TRUE(boxcheck::FitsTheScreen(window)) << testing::PrintToString(popup.caption);
        }
        scripted.session->popups.push_back(popup);
        if (scripted.session->handler) {
            scripted.session->handler(popup);
            continue;
        }
        // With answers {IDYES, IDNO}, three popups get IDYES, IDNO and IDOK in turn.
        int answer = IDOK;
        if (!scripted.session->answers.empty()) {
            answer = scripted.session->answers.front();
            scripted.session->answers.pop_front();
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
{
    // A timer message already queued when the timer is killed can still arrive after the run; the
    // cleared state makes it do nothing.
    if (!scripted.dialog)
        return;
    // The limit covers the whole run, counted from before the dialog opened, including the script
    // and its popups.
    if (GetTickCount() - scripted.started > kWaitMs) {
        scripted.session->timedOut = true;
        for (HWND window : ThreadDialogs(GetCurrentThreadId()))
            EndDialog(window, IDABORT);
        return;
    }
    HandlePopups();
    HWND main = scripted.dialog->hwnd();
    if (!scripted.scriptStarted && main && IsWindowVisible(main)) {
        // Set before the call, because a script that opens a popup runs a nested loop in which
        // this timer fires again. Those ticks then handle the popup but do not start the script a
        // second time.
        scripted.scriptStarted = true;
        (*scripted.script)(main);
        // An ended dialog is hidden at once; one the script left open is cancelled.
        HWND still = scripted.dialog->hwnd();
        if (still && IsWindowVisible(still))
            scripted.dialog->EndDialog(IDCANCEL);
    }
}

}  // namespace

INT_PTR RunScripted(Dialog& dialog, Session& session, const std::function<void(HWND)>& script)
{
    scripted = Scripted();
    scripted.dialog = &dialog;
    scripted.session = &session;
    scripted.script = &script;
    scripted.started = GetTickCount();
    // A timer without a window belongs to the thread, so whichever modal loop is running
    // dispatches it, including that of a message box opened by the script.
    UINT_PTR timer = SetTimer(nullptr, 0, kScriptPollMs, Poll);
    INT_PTR result = dialog.DoModal();
    KillTimer(nullptr, timer);
    scripted = Scripted();
    EXPECT_FALSE(session.timedOut) << "the dialog was still open after 30 s";
    return result;
}

}  // namespace modal
