#include "dialog_script.h"

#include <gtest/gtest.h>

#include <set>

#include "message_box_check.h"

namespace dialogscript {
namespace {

constexpr DWORD kLimitMs = 30000;
constexpr UINT kPollMs = 15;

struct Running {
    Dialog* dialog = nullptr;
    Session* session = nullptr;
    const std::function<void(HWND)>* script = nullptr;
    bool scriptStarted = false;
    DWORD started = 0;
    std::set<HWND> seen;
};
Running running;

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM param)
{
    if (ClassOf(window) == L"#32770")
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadDialogs()
{
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

BOOL CALLBACK LongestStatic(HWND window, LPARAM param)
{
    auto* best = reinterpret_cast<std::wstring*>(param);
    if (ClassOf(window) == L"Static") {
        std::wstring text = WindowText(window);
        if (text.size() > best->size())
            *best = text;
    }
    return TRUE;
}

void HandlePopups()
{
    HWND main = running.dialog->hwnd();
    for (HWND window : ThreadDialogs()) {
        if (window == main || !IsWindowVisible(window) || running.seen.count(window))
            continue;
        running.seen.insert(window);
        Popup popup;
        popup.window = window;
        popup.owner = GetWindow(window, GW_OWNER);
        popup.ownerEnabled = popup.owner && IsWindowEnabled(popup.owner);
        popup.caption = WindowText(window);
        EnumChildWindows(window, LongestStatic, reinterpret_cast<LPARAM>(&popup.text));
        if (boxcheck::IsMessageBox(window)) {
            EXPECT_TRUE(boxcheck::FitsTheScreen(window)) << testing::PrintToString(popup.caption);
        }
        running.session->popups.push_back(popup);
        if (running.session->handler) {
            running.session->handler(popup);
            continue;
        }
        int answer = IDOK;
        if (!running.session->answers.empty()) {
            answer = running.session->answers.front();
            running.session->answers.pop_front();
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
{
    if (!running.dialog)
        return;
    if (GetTickCount() - running.started > kLimitMs) {
        running.session->timedOut = true;
        for (HWND window : ThreadDialogs())
            EndDialog(window, IDABORT);
        return;
    }
    HandlePopups();
    HWND main = running.dialog->hwnd();
    if (!running.scriptStarted && main && IsWindowVisible(main)) {
        running.scriptStarted = true;
        (*running.script)(main);
        // An ended dialog is hidden at once; one the script left open is cancelled.
        HWND still = running.dialog->hwnd();
        if (still && IsWindowVisible(still))
            running.dialog->EndDialog(IDCANCEL);
    }
}

}  // namespace

INT_PTR RunScripted(Dialog& dialog, Session& session, const std::function<void(HWND)>& script)
{
    running = Running();
    running.dialog = &dialog;
    running.session = &session;
    running.script = &script;
    running.started = GetTickCount();
    UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, Poll);
    INT_PTR result = dialog.DoModal();
    KillTimer(nullptr, timer);
    running = Running();
    EXPECT_FALSE(session.timedOut) << "the dialog was still open after 30 s";
    return result;
}

void Click(HWND dialog, int id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SelectRow(HWND dialog, int listId, int row)
{
    HWND list = GetDlgItem(dialog, listId);
    SendMessageW(list, LB_SETCURSEL, row, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void DoubleClickRow(HWND dialog, int listId, int row)
{
    SelectRow(dialog, listId, row);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, listId)));
}

void SelectCombo(HWND dialog, int comboId, int item)
{
    HWND combo = GetDlgItem(dialog, comboId);
    SendMessageW(combo, CB_SETCURSEL, item, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

std::vector<std::wstring> ListRows(HWND dialog, int listId)
{
    HWND list = GetDlgItem(dialog, listId);
    std::vector<std::wstring> rows;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
        std::wstring text(length > 0 ? length + 1 : 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(wcslen(text.c_str()));
        rows.push_back(text);
    }
    return rows;
}

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(length + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

int FindRow(HWND dialog, int listId, const std::wstring& text)
{
    std::vector<std::wstring> rows = ListRows(dialog, listId);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace dialogscript
