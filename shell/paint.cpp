#include "paint.h"

#include "device.h"
#include "state.h"

void PaintPage(HDC dc)
{
    BitBlt(dc, 0, 0, kScreenWidth, kWorkAreaHeight, skinDC, 0, 0, SRCCOPY);
    pressShown = true;
}

void RefreshItemIcons(int index)
{
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? itemCount - 1 : index;
    for (int i = first; i <= last && i < kItemTableSize; ++i) {
        PageItem& item = itemTable[i];
        if ((item.type != Link && item.type != SharedLink) || item.kind == KindEmpty || item.iconStyle == 0 ||
            !item.target)
            continue;
        UINT flags = SHGFI_SYSICONINDEX;
        if (item.iconStyle != 1 && item.iconStyle != 4)
            flags |= SHGFI_SMALLICON;
        SHFILEINFOW info = {};
        if (!DeviceGetFileInfo(item.target, 0, &info, flags)) {
            info = SHFILEINFOW{};
            if (!DeviceGetFileInfo(L"\\Program Disk\\LC.dll", 0, &info, flags))
                info.iIcon = 0;
        }
        item.iconIndex = info.iIcon;
    }
}
