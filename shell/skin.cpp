#include "skin.h"

#include <initializer_list>
#include <vector>

#include "codepage.h"
#include "device.h"
#include "resource.h"
#include "scoped_win.h"
#include "shell_protocol.h"
#include "state.h"
#include "text.h"

namespace {

constexpr uint16_t kFontShapeBits = 0xFFF0;  // height, weight and italic; not the shadow

COLORREF ColourOf(const int rgb[3])
{
    return RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

void ApplyButtonFace(const int rgb[3])
{
    COLORREF wanted = ColourOf(rgb);
    if (GetSysColor(COLOR_BTNFACE) != wanted) {
        INT element = COLOR_BTNFACE;
        SetSysColors(1, &element, &wanted);
    }
}

void RedrawPimList()
{
    if (!pimList)
        return;
    SendMessageW(pimList, WM_SETFONT, reinterpret_cast<WPARAM>(smallFontHandle), TRUE);
    if (pimWindow && IsWindowVisible(pimWindow)) {
        LRESULT count = SendMessageW(pimList, LVM_GETITEMCOUNT, 0, 0);
        if (count > 0)
            SendMessageW(pimList, LVM_REDRAWITEMS, 0, count - 1);
        UpdateWindow(pimList);
    }
}

// A font is made again only when its shape changes; the shadow mode alone is
// read from the code at drawing time.
void ApplyFonts(uint16_t mainCode, uint16_t smallCode)
{
    if ((mainCode & kFontShapeBits) != (mainFont & kFontShapeBits) || !mainFontHandle) {
        HFONT made = CreateSkinFont(mainCode);
        if (made) {
            CloseKept<ScopedFont>(mainFontHandle);
            mainFontHandle = made;
        }
    }
    mainFont = mainCode;
    if ((smallCode & kFontShapeBits) != (smallFont & kFontShapeBits) || !smallFontHandle) {
        HFONT made = CreateSkinFont(smallCode);
        if (made) {
            // The list lets go of the old font before it is deleted.
            const ScopedFont old(smallFontHandle);
            smallFontHandle = made;
            RedrawPimList();
        }
    }
    smallFont = smallCode;
}

void CopyCommandText(wchar_t* slot, const char* text)
{
    // Single-byte text in the device's code page, as the device writes it.
    DeviceTextFromSingleByte(text, -1, slot, kTargetChars);
}

HBITMAP LoadStripBitmap(const wchar_t* path, int resourceId)
{
    if (path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
        if (HBITMAP loaded = DeviceLoadDIBitmap(path))
            return loaded;
    // A strip that cannot be loaded gives the built-in images, as a missing one.
    if (resourceId)
        return static_cast<HBITMAP>(
            LoadImageW(shellInstance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return nullptr;
}

// Whether the item's slots are one of the page's own (0-29), which hold the
// page file's link records.
bool HoldsPageSlot(const PageItem& item)
{
    if (!HasTextSlots(item))
        return false;
    for (int slot = 0; slot < kPageSlotCount; ++slot)
        if (item.target == textPool->targets[slot])
            return true;
    return false;
}

void SetTaskbarIcon(UINT id, HICON icon)
{
    if (!mainWindow)
        return;
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = mainWindow;
    data.uID = id;
    data.uFlags = NIF_ICON;
    data.hIcon = icon;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

}  // namespace

HFONT CreateSkinFont(uint16_t code)
{
    LOGFONTW font = {};
    font.lfHeight = -((static_cast<int16_t>(code) >> 8) + 8);
    font.lfWeight = 100 * ((code >> 5) & 7) + 200;
    font.lfItalic = (code >> 4) & 1;
    CopyText(font.lfFaceName, LF_FACESIZE, L"Tahoma");
    return CreateFontIndirectW(&font);
}

void ApplySkinDescription()
{
    const SkinHeader& h = skin.header;
    textColour = ColourOf(h.textRgb);
    pimFillColour = ColourOf(h.pimFillRgb);
    ApplyButtonFace(h.buttonFaceRgb);
    ApplyFonts(h.mainFontCode, h.smallFontCode);

    itemCount = static_cast<int16_t>(skin.itemCount);
    int pageSlot = 0;
    int sharedSlot = kFirstSharedSlot;
    for (int i = 0; i < skin.itemCount; ++i) {
        const SkinItemLine& line = skin.items[i];
        PageItem& item = itemTable[i];
        item.rect = RECT{line.left, line.top, line.right, line.bottom};
        item.param1 = line.param1;
        item.param2 = line.param2;
        item.type = line.type;
        item.pressStyle = line.pressStyle;
        item.iconStyle = line.iconStyle;
        item.kind = KindEmpty;
        item.target = nullptr;
        item.label = nullptr;
        int slot = -1;
        if (line.type == Link || line.type == CommandButton || line.type == PageButton) {
            if (pageSlot < kPageSlotCount)
                slot = pageSlot++;
        } else if (line.type == SharedLink) {
            if (sharedSlot < kFirstSharedSlot + kSharedSlotCount)
                slot = sharedSlot++;
        } else {
            continue;
        }
        if (slot < 0) {
            // No text slot left for it: it stays a hot spot that does nothing.
            item.type = InertHotSpot;
            continue;
        }
        item.target = textPool->targets[slot];
        item.label = textPool->labels[slot];
        if (line.type == SharedLink)
            item.kind = item.target[0] ? KindFile : KindEmpty;
        else if (line.type == CommandButton || line.type == PageButton)
            CopyCommandText(item.target, line.text);
    }
}

bool ParseSkinDescription(char bitmapCode[2], bool& hasCode)
{
    hasCode = false;
    for (PageTab& tab : skin.tabs)
        tab = PageTab{};
    skin.tabCount = 0;
    // Every item is an empty link until the description says otherwise, so
    // that a description that cannot be read leaves a page of empty links.
    // Only an item that holds a page slot can be one: a link's record is read
    // into its slots, and an item without slots, or with a shared link's,
    // stays inert instead.
    for (int i = 0; i < kMaxSkinItems; ++i) {
        itemTable[i].type = HoldsPageSlot(itemTable[i]) ? Link : InertHotSpot;
        itemTable[i].kind = KindEmpty;
    }

    std::vector<char> bytes(kMaxSkinTextBytes);
    DWORD got = 0;
    {
        ScopedFile file(CreateFileW(paths->skinTextPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(kMaxSkinTextBytes), &got, nullptr))
            return false;
    }

    ParseSkinText(bytes.data(), got, skin);
    ApplySkinDescription();
    if (skin.hasBitmapCode) {
        hasCode = true;
        bitmapCode[0] = skin.bitmapCode[0];
        bitmapCode[1] = skin.bitmapCode[1];
    }
    return true;
}

bool LoadSkinBitmap()
{
    HBITMAP loaded = DeviceLoadDIBitmap(paths->skinBitmapPath);
    if (!loaded)
        return false;
    SelectObject(skinDC, loaded);
    CloseKept<ScopedBitmap>(skinBitmap);
    skinBitmap = loaded;
    return true;
}

void LoadIconStrips()
{
    wchar_t pimStrip[kTargetChars] = {};
    wchar_t taskbarStrip[kTargetChars] = {};
    size_t length = TextLength(paths->skinTextPath, kTargetChars);
    const bool named = length >= 6;
    if (named) {
        for (wchar_t* strip : {pimStrip, taskbarStrip})
            CopyText(strip, kTargetChars, paths->skinTextPath);
        CopyText(pimStrip + length - 6, kTargetChars - (length - 6), L"81.bmp");
        CopyText(taskbarStrip + length - 6, kTargetChars - (length - 6), L"82.bmp");
    }

    ImageList_Remove(pimIcons, -1);
    if (ScopedBitmap strip{LoadStripBitmap(named ? pimStrip : nullptr, IDB_PIM_ICONS)})
        ImageList_AddMasked(pimIcons, strip.get(), RGB(0, 0, 255));

    HICON icons[2] = {};
    ScopedBitmap strip(named && GetFileAttributesW(taskbarStrip) != INVALID_FILE_ATTRIBUTES
                           ? DeviceLoadDIBitmap(taskbarStrip)
                           : nullptr);
    if (strip) {
        ScopedImageList list(ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 2, 0));
        if (list) {
            ImageList_AddMasked(list.get(), strip.get(), RGB(0, 0, 255));
            icons[0] = ImageList_GetIcon(list.get(), 0, ILD_TRANSPARENT);
            icons[1] = ImageList_GetIcon(list.get(), 1, ILD_TRANSPARENT);
        }
    }
    const int builtIn[2] = {IDI_START_MENU, IDI_CLOSE_APP};
    for (int i = 0; i < 2; ++i)
        if (!icons[i])
            icons[i] = static_cast<HICON>(
                LoadImageW(shellInstance, MAKEINTRESOURCEW(builtIn[i]), IMAGE_ICON, 16, 16, 0));

    SetTaskbarIcon(kStartMenuIconId, icons[0]);
    SetTaskbarIcon(kCloseAppIconId, icons[1]);
    for (int i = 0; i < 2; ++i) {
        CloseKept<ScopedIcon>(taskbarIcons[i]);
        taskbarIcons[i] = icons[i];
    }
}
