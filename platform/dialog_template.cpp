/*
 * Runs a dialog resource at the device's pixel sizes by rescaling a private copy of its template.
 * The resource bytes are first walked field by field, since their strings and creation data vary
 * in length; this yields the font and the byte offsets of the places to change. The font is then
 * measured on the screen, and the ratio of the device's base units to the measured ones is applied
 * at those offsets in the copy.
 */
#include "dialog_template.h"

#include <cstring>

#include "scoped_win.h"

namespace {

// The fixed parts of the two template forms and their items.
constexpr size_t kHeader = 18;      // DLGTEMPLATE
constexpr size_t kHeaderEx = 26;    // DLGTEMPLATEEX
constexpr size_t kItem = 18;        // DLGITEMTEMPLATE
constexpr size_t kItemEx = 24;      // DLGITEMTEMPLATEEX
// The point size that asks for the system's message font instead.
constexpr WORD kMessageFontPoints = 0x7FFF;

// Copies the bytes because a field may lie at an address not aligned for its type. The caller
// checks the bounds first.
WORD WordAt(const BYTE* bytes, size_t offset)
{
    WORD value;
    memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

DWORD DwordAt(const BYTE* bytes, size_t offset)
{
    DWORD value;
    memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// Rounds up to a multiple of 4, counted from the template's start: 18 becomes 20, 20 stays.
size_t AlignToDword(size_t offset)
{
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Steps over a menu, class or title field: none (0), an ordinal (0xFFFF and
// the number) or a terminated UTF-16 string. 0 when the field runs past size.
size_t SkipField(const BYTE* bytes, size_t size, size_t offset)
{
    if (offset + 2 > size)
        return 0;
    const WORD first = WordAt(bytes, offset);
    if (first == 0)
        return offset + 2;
    if (first == 0xFFFF)
        return offset + 4 <= size ? offset + 4 : 0;
    // The result lies past the terminator, so success is at least offset + 2 and 0 is free to mean
    // failure.
    for (; offset + 2 <= size; offset += 2)
        if (WordAt(bytes, offset) == 0)
            return offset + 2;
    return 0;
}

// The base units the dialog manager here measures for a template's font: the
// average width of the alphabet (rounded) and the character height.
bool MeasureBaseUnits(const DialogTemplateLayout& layout, SIZE* units)
{
    const ScopedWindowDc screen(nullptr);
    if (!screen.valid())
        return false;
    // The negative height below asks for character height without internal leading: 8 points at 96
    // dpi give 11 pixels.
    const int pixels = MulDiv(layout.points, GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    const ScopedFont font(CreateFontW(-pixels, 0, 0, 0, layout.weight, layout.italic, FALSE, FALSE, layout.charset,
                                      0, 0, PROOF_QUALITY, FF_DONTCARE, layout.face.c_str()));
    if (!font)
        return false;
    const ScopedSelect selected(screen.get(), font.get());
    static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent = {};
    TEXTMETRICW metrics = {};
    if (!GetTextExtentPoint32W(screen.get(), kAlphabet, ARRAYSIZE(kAlphabet) - 1, &extent) ||
        !GetTextMetricsW(screen.get(), &metrics) || extent.cx <= 0 || metrics.tmHeight <= 0)
        return false;
    // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it: a width of 338 gives 13, then 7.
    units->cx = (extent.cx / 26 + 1) / 2;
    units->cy = metrics.tmHeight;
    return units->cx > 0;
}

// Signed, so places left of or above the origin keep their sign. MulDiv rounds to nearest: 134
// units from base 7 to base 6 become 156.
void ScaleShort(BYTE* at, LONG device, LONG here)
{
    short value;
    memcpy(&value, at, sizeof(value));
    value = static_cast<short>(MulDiv(value, device, here));
    memcpy(at, &value, sizeof(value));
}

// x, y, cx, cy at offset, from the device's units to those here.
void ScalePlace(BYTE* bytes, size_t offset, SIZE device, SIZE here)
{
    ScaleShort(bytes + offset, device.cx, here.cx);
    ScaleShort(bytes + offset + 2, device.cy, here.cy);
    ScaleShort(bytes + offset + 4, device.cx, here.cx);
    ScaleShort(bytes + offset + 6, device.cy, here.cy);
}

}  // namespace

SIZE DeviceDialogBaseUnits(int points)
{
    // MulDiv rounds here as well: 10 points give 9 x 18, from 8.75 x 17.5.
    return {MulDiv(kDeviceDialogBaseUnits8.cx, points, 8), MulDiv(kDeviceDialogBaseUnits8.cy, points, 8)};
}

bool ReadDialogTemplate(const BYTE* bytes, size_t size, DialogTemplateLayout* layout)
{
    *layout = DialogTemplateLayout();
    if (!bytes || size < kHeader)
        return false;
    const bool extended = WordAt(bytes, 0) == 1 && WordAt(bytes, 2) == 0xFFFF;
    if (extended && size < kHeaderEx)
        return false;
    // The extended header puts version, signature, help id and extended style before the style, so
    // its later fields sit further in.
    const DWORD style = DwordAt(bytes, extended ? 12 : 0);
    const int count = WordAt(bytes, extended ? 16 : 8);
    layout->frame = extended ? 18 : 10;
    size_t offset = extended ? kHeaderEx : kHeader;
    // Menu, class and title, in that order; each must be stepped over to find where the next
    // begins.
    for (int field = 0; field < 3; ++field)
        if (!(offset = SkipField(bytes, size, offset)))
            return false;
    if (style & DS_SETFONT) {
        if (offset + (extended ? 6 : 2) > size)
            return false;
        const WORD points = WordAt(bytes, offset);
        if (extended) {
            layout->weight = WordAt(bytes, offset + 2);
            layout->italic = bytes[offset + 4] != 0;
            layout->charset = bytes[offset + 5];
        }
        const size_t faceAt = offset + (extended ? 6 : 2);
        if (!(offset = SkipField(bytes, size, faceAt)))
            return false;
        // Stops before the terminator, which offset already lies beyond.
        for (size_t at = faceAt; at + 2 < offset; at += 2)
            layout->face.push_back(static_cast<wchar_t>(WordAt(bytes, at)));
        layout->hasFont = points != kMessageFontPoints;
        layout->points = points;
    }
    for (int item = 0; item < count; ++item) {
        // Items start on DWORD boundaries, while the fields before them may end on any even offset
        // or, after creation data, an odd one.
        offset = AlignToDword(offset);
        const size_t fixed = extended ? kItemEx : kItem;
        if (offset + fixed > size)
            return false;
        // Recorded before the item's class and title are skipped; x follows two DWORDs in the
        // plain form and three in the extended one.
        layout->items.push_back(offset + (extended ? 12 : 8));
        offset += fixed;
        for (int field = 0; field < 2; ++field)
            if (!(offset = SkipField(bytes, size, offset)))
                return false;
        if (offset + 2 > size)
            return false;
        // The creation data: its size in bytes, then the data.
        offset += 2 + WordAt(bytes, offset);
        if (offset > size)
            return false;
    }
    return true;
}

bool ScaleDialogTemplate(const BYTE* bytes, size_t size, SIZE here, std::vector<BYTE>* copy)
{
    DialogTemplateLayout layout;
    if (!ReadDialogTemplate(bytes, size, &layout))
        return false;
    copy->assign(bytes, bytes + size);
    // Zero units mean the font could not be measured; the unscaled copy is still usable, and
    // ScaleShort never divides by zero.
    if (!layout.hasFont || here.cx <= 0 || here.cy <= 0)
        return true;
    const SIZE device = DeviceDialogBaseUnits(layout.points);
    ScalePlace(copy->data(), layout.frame, device, here);
    for (size_t item : layout.items)
        ScalePlace(copy->data(), item, device, here);
    return true;
}

INT_PTR DeviceDialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return -1;
    const size_t size = SizeofResource(instance, found);
    DialogTemplateLayout layout;
    if (!ReadDialogTemplate(bytes, size, &layout))
        return -1;
    SIZE here = {};
    // A failed measurement is no error: cleared units make ScaleDialogTemplate return the template
    // unscaled, so the dialog still opens.
    if (!layout.hasFont || !MeasureBaseUnits(layout, &here))
        here = {};
    // The copy lives until the dialog has ended; the dialog manager reads it
    // while it creates the dialog.
    std::vector<BYTE> copy;
    if (!ScaleDialogTemplate(bytes, size, here, &copy))
        return -1;
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), owner, procedure,
                                   parameter);
}
