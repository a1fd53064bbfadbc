/*
 * Sends list-view messages to add and count lines; passing the count as the position appends.
 */
#include "list_lines.h"

#include <commctrl.h>

void InsertListLine(HWND list, int position, const wchar_t* text, int icon, LPARAM data)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = position;
    // The cast is needed because the same structure also receives text; an insert only reads it.
    item.pszText = const_cast<wchar_t*>(text);
    item.iImage = icon;
    item.lParam = data;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

int ListLineCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
