/*
 * Works a dialog's controls from a test through sent messages, so a step has been handled by the
 * time its call returns. Setting a list or combo selection by message does not notify the parent,
 * so the selecting functions send that notification themselves.
 */
#include "dialog_script.h"

namespace dialogscript {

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
    // The double click follows a full selection, the order in which a list box reports a real one.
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
        // LB_GETTEXTLEN leaves out the terminator, so a row of 5 characters needs 6 units. An
        // empty row or an error (-1) still gets one, and the resize below drops the spare.
        std::wstring text(length > 0 ? length + 1 : 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(wcslen(text.c_str()));
        rows.push_back(text);
    }
    return rows;
}

std::wstring WindowText(HWND window)
{
    return modal::TextOf(window);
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
