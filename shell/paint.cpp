/*
 * Draws the home screen's page by walking itemTable over the skin bitmap. PaintPage copies the
 * skin first, then lays the tab, the items by type, the page name and the optional outlines on
 * top; DrawItemState redraws a single item and uses the same skin picture to wipe its pressed
 * look. Text goes through two shadow helpers that share textColour. Icons need two earlier steps:
 * LoadSystemImageLists obtains the image lists, and RefreshItemIcons stores in each link the index
 * that DrawItemIcon later draws.
 */
#include "paint.h"

#include <commctrl.h>

#include "device.h"
#include "pim_images.h"
#include "scoped_win.h"
#include "state.h"
#include "text.h"

#include <initializer_list>

namespace {

// The strip's images are 12 pixels wide, so the text starts 3 pixels after the icon. To-do lines
// use the same indent.
constexpr int kAppointmentIndent = 15;

// The font of a widget: the main font when its param2 is set.
struct WidgetFont {
    HFONT font;
    int shadow;
};

WidgetFont FontOf(const PageItem& item)
{
    if (item.param2)
        return {mainFontHandle, ShadowMode(mainFont)};
    return {smallFontHandle, ShadowMode(smallFont)};
}

// Draws the shadow copy (when the mode asks for one) and then the text. The
// shadow goes first so that the text lies on top of it.
void ShadowedExtText(HDC dc, int x, int y, const wchar_t* text, int shadow, int shadowX, int shadowY)
{
    int length = static_cast<int>(wcslen(text));
    if (shadow == 1 || shadow == 2) {
        SetTextColor(dc, shadow == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        ExtTextOutW(dc, shadowX, shadowY, 0, nullptr, text, length, nullptr);
    }
    // Needed after the shadow has changed the colour; it also leaves the DC with the normal text
    // colour.
    SetTextColor(dc, textColour);
    ExtTextOutW(dc, x, y, 0, nullptr, text, length, nullptr);
}

// Returns the height of the main text, which DrawSummaryLines uses to place its next line. The
// rectangles come by value, so the caller's copies stay as they were.
int ShadowedDrawText(HDC dc, const wchar_t* text, RECT rect, RECT shadowRect, UINT format, int shadow)
{
    if (shadow == 1 || shadow == 2) {
        SetTextColor(dc, shadow == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        DrawTextW(dc, text, -1, &shadowRect, format);
    }
    SetTextColor(dc, textColour);
    return DrawTextW(dc, text, -1, &rect, format);
}

RECT Moved(RECT rect, int dx, int dy)
{
    OffsetRect(&rect, dx, dy);
    return rect;
}

// Pages count from 1 and the tab table from 0. A page outside 1 to kMaxPageTabs leaves the skin's
// own picture untouched.
void DrawPageTab(HDC dc)
{
    if (pageNumber < 1 || pageNumber > kMaxPageTabs)
        return;
    const PageTab& tab = skin.tabs[pageNumber - 1];
    BitBlt(dc, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, skinDC, tab.sourceX, tab.sourceY,
           SRCCOPY);
}

void DrawPageName(HDC dc)
{
    const SkinHeader& h = skin.header;
    // A skin whose name position lies at or past the right screen edge gets no page name.
    if (h.pageNameX >= kScreenWidth)
        return;
    ScopedSelect font(dc, smallFontHandle);
    ShadowedExtText(dc, h.pageNameX, h.pageNameY, paths->pageName, ShadowMode(smallFont), h.pageNameX + 1,
                    h.pageNameY + 1);
}

// The lines of the appointment or to-do widget. hourOf gives a line's hour (-1
// for none); lines earlier than the current hour are left out.
template <typename Line>
void DrawSummaryLines(HDC dc, const PageItem& item, const Line* lines, int count, int gap, const wchar_t* emptyText,
                      int (*hourOf)(const Line&))
{
    WidgetFont font = FontOf(item);
    ScopedSelect selected(dc, font.font);
    const int iconDrop = item.param2 ? 3 : 0;
    RECT text = item.rect;
    text.left += kAppointmentIndent;
    RECT shadow = Moved(text, 1, 1);
    SYSTEMTIME now;
    GetLocalTime(&now);

    int drawn = 0;
    // param1 is the largest number of lines to draw. Lines skipped for their hour do not count
    // towards it.
    for (int i = 0; i < count && drawn < item.param1; ++i) {
        const int hour = hourOf(lines[i]);
        // Whole hours are compared: at 14:50 a line for 14:05 stays, while one for 13:55 is
        // dropped.
        if (hour != -1 && hour < now.wHour)
            continue;
        int height = ShadowedDrawText(dc, lines[i].text, text, shadow, 0, font.shadow);
        ImageList_Draw(pimIcons, lines[i].icon, dc, text.left - kAppointmentIndent, text.top + iconDrop,
                       ILD_TRANSPARENT);
        // The whole rectangle slides down, its bottom edge included, so param1 and not the
        // widget's height limits the list.
        OffsetRect(&text, 0, height + gap);
        OffsetRect(&shadow, 0, height + gap);
        ++drawn;
    }
    // Also reached when lines exist but all were too early. A non-zero iconStyle leaves the empty
    // widget blank.
    if (drawn == 0 && item.iconStyle == 0) {
        // A narrow widget takes the text on as many lines as it needs, so
        // that no word is cut at its edge.
        ShadowedDrawText(dc, emptyText, text, shadow, DT_WORDBREAK, font.shadow);
        ImageList_Draw(pimIcons, kImageBlank, dc, text.left - kAppointmentIndent, text.top + iconDrop,
                       ILD_TRANSPARENT);
    }
}

int AppointmentHour(const AppointmentSummary& line) { return line.hour; }
int NoHour(const TaskSummary&) { return -1; }

}  // namespace

int ShadowMode(unsigned fontCode)
{
    // The mode is the lowest hexadecimal digit of the code: 0x52 gives 2.
    return static_cast<int>(fontCode & 0xF);
}

void PaintPage(HDC dc)
{
    BitBlt(dc, 0, 0, kScreenWidth, kWorkAreaHeight, skinDC, 0, 0, SRCCOPY);
    DrawPageTab(dc);
    // Keeps text from filling its background box over the skin.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColour);
    for (int i = 0; i < itemCount; ++i) {
        switch (itemTable[i].type) {
        case AppointmentList:
            DrawAppointments(dc, i);
            break;
        case TaskList:
            DrawTasks(dc, i);
            break;
        case DateText:
            DrawDateText(dc, i);
            break;
        case OwnerName:
            DrawOwnerName(dc, i);
            break;
        default:
            // This test covers items without a widget type; the widgets above are drawn whatever
            // their kind.
            if (itemTable[i].kind != KindEmpty)
                DrawItemIcon(dc, i);
        }
    }
    DrawPageName(dc);
    pressShown = true;
    if (showHotSpots)
        DrawHotSpots(dc);
}

void DrawItemIcon(HDC dc, int index)
{
    const PageItem& item = itemTable[index];
    const int left = item.rect.left + skin.header.iconOffsetX;
    const int top = item.rect.top + skin.header.iconOffsetY;
    // Style 0 has no icon, 1 and 4 use the large list, and the rest the small one.
    // RefreshItemIcons makes the same choice when it fetches the index, so the two must change
    // together.
    switch (item.iconStyle) {
    case 0:
        break;
    case 1:
    case 4:
        ImageList_Draw(largeSystemImages, item.iconIndex, dc, left, top, ILD_TRANSPARENT);
        break;
    default:
        ImageList_Draw(smallSystemImages, item.iconIndex, dc, left, top, ILD_TRANSPARENT);
    }
    if (!item.label)
        return;
    // Set again here because DrawItemState calls this on a DC that PaintPage has not prepared.
    SetBkMode(dc, TRANSPARENT);
    switch (item.iconStyle) {
    case 3: {
        ScopedSelect font(dc, mainFontHandle);
        ShadowedExtText(dc, left + 20, top, item.label, ShadowMode(mainFont), left + 21, top + 1);
        break;
    }
    case 5: {
        ScopedSelect font(dc, smallFontHandle);
        ShadowedExtText(dc, left + 20, top + 2, item.label, ShadowMode(smallFont), left + 21, top + 3);
        break;
    }
    case 4: {
        ScopedSelect font(dc, smallFontHandle);
        // The label is centred under the icon in a box 32 pixels wide; DT_NOCLIP lets a longer one
        // run past the box instead of being cut.
        RECT label = {left, top + 31, left + 32, top + 46};
        RECT shadow = {left + 1, top + 32, left + 33, top + 47};
        ShadowedDrawText(dc, item.label, label, shadow, DT_CENTER | DT_NOCLIP, ShadowMode(smallFont));
        break;
    }
    default:
        break;
    }
}

void DrawItemState(HDC dc, bool released, int index)
{
    const PageItem& item = itemTable[index];
    const RECT& r = item.rect;
    if (released) {
        // The skin shares the screen's coordinates, so copying the item's own rectangle erases the
        // pressed look.
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, skinDC, r.left, r.top, SRCCOPY);
    } else if (item.pressStyle == 1) {
        // With this press style param1 and param2 are the x and y of the pressed picture in the
        // skin, not the widget settings they are elsewhere.
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, skinDC, item.param1, item.param2, SRCCOPY);
    } else if (item.pressStyle == 2) {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    // The copies above cover the icon and label, so they are drawn again.
    if (item.kind != KindEmpty)
        DrawItemIcon(dc, index);
}

void DrawDateText(HDC dc, int index)
{
    const PageItem& item = itemTable[index];
    SYSTEMTIME today;
    GetLocalTime(&today);
    const wchar_t* picture;
    // param1 packs two choices: the low three bits pick the date format, 8 aligns right and 16
    // centres, with 8 winning over 16. For example, 18 is 16 + 2: month, day and year, centred.
    switch (item.param1 & 7) {
    case 1:
        picture = L"dddd',' MMMM d";
        break;
    case 2:
        picture = L"MMMM d',' yyyy";
        break;
    case 3:
        picture = L"MM'/'dd'/'yyyy";
        break;
    default:
        picture = L"ddd',' MMM dd',' yyyy";
    }
    wchar_t date[50];
    // On failure the buffer is made an empty string, so no undefined text is drawn.
    if (!GetDateFormatW(0, 0, &today, picture, date, ARRAYSIZE(date)))
        date[0] = 0;
    UINT format = 0;
    if (item.param1 & 8)
        format = DT_RIGHT;
    else if (item.param1 & 16)
        format = DT_CENTER;
    WidgetFont font = FontOf(item);
    ScopedSelect selected(dc, font.font);
    ShadowedDrawText(dc, date, item.rect, Moved(item.rect, 1, 1), format, font.shadow);
}

void DrawOwnerName(HDC dc, int index)
{
    const PageItem& item = itemTable[index];
    WidgetFont font = FontOf(item);
    ScopedSelect selected(dc, font.font);
    ShadowedDrawText(dc, paths->ownerName, item.rect, Moved(item.rect, 1, 1), 0, font.shadow);
}

void DrawAppointments(HDC dc, int index)
{
    DrawSummaryLines(dc, itemTable[index], appointmentSummaries, appointmentTotal, 5, L"No upcoming appointments",
                     AppointmentHour);
}

void DrawTasks(HDC dc, int index)
{
    DrawSummaryLines(dc, itemTable[index], taskSummaries, taskTotal, 2, L"No to do items", NoHour);
}

void DrawHotSpots(HDC dc)
{
    // The coloured pens are declared before the selections and so destroyed after them. Each round
    // of the loop also ends with the stock black pen selected, so no coloured pen is still in the
    // DC when it is deleted.
    ScopedPen yellow(CreatePen(PS_SOLID, 0, RGB(255, 255, 0)));
    ScopedPen red(CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
    ScopedPen green(CreatePen(PS_SOLID, 0, RGB(0, 255, 0)));
    ScopedPen blue(CreatePen(PS_SOLID, 0, RGB(0, 0, 255)));
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    // Without the hollow brush, Rectangle would fill the items instead of outlining them.
    ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
    ScopedSelect pen(dc, black);
    for (int i = 0; i < itemCount; ++i) {
        RECT r = itemTable[i].rect;
        HGDIOBJ typePen;
        switch (itemTable[i].type) {
        case Link:
            typePen = GetStockObject(WHITE_PEN);
            break;
        case OptionsButton:
            typePen = green.get();
            break;
        case PageButton:
            typePen = red.get();
            break;
        case SharedLink:
            typePen = yellow.get();
            break;
        default:
            typePen = blue.get();
        }
        // Three nested one-pixel frames, black, coloured, black, keep the colour visible on light
        // and dark skins. For a left edge of 10 they lie at 10, 11 and 12.
        SelectObject(dc, black);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        InflateRect(&r, -1, -1);
        SelectObject(dc, typePen);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        InflateRect(&r, -1, -1);
        SelectObject(dc, black);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
}

void LoadSystemImageLists()
{
    // The second path is tried unless the first yields both lists. Each round overwrites both
    // handles, so after two failures they hold the last results, possibly null.
    for (const wchar_t* probe : {L"\\program disk\\clock.exe", L"\\Windows"}) {
        SHFILEINFOW info = {};
        largeSystemImages =
            reinterpret_cast<HIMAGELIST>(DeviceGetFileInfo(probe, 0, &info, SHGFI_SYSICONINDEX));
        smallSystemImages = reinterpret_cast<HIMAGELIST>(
            DeviceGetFileInfo(probe, 0, &info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (largeSystemImages && smallSystemImages)
            return;
    }
}

void RefreshItemIcons(int index)
{
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? itemCount - 1 : index;
    // A negative index covers the items in use; any other index runs the loop once, provided it
    // lies inside the table.
    for (int i = first; i <= last && i < kItemTableSize; ++i) {
        PageItem& item = itemTable[i];
        // Items skipped here keep the iconIndex they had.
        if ((item.type != Link && item.type != SharedLink) || item.kind == KindEmpty || item.iconStyle == 0 ||
            !item.target)
            continue;
        UINT flags = SHGFI_SYSICONINDEX;
        if (item.iconStyle != 1 && item.iconStyle != 4)
            flags |= SHGFI_SMALLICON;
        SHFILEINFOW info = {};
        if (!DeviceGetFileInfo(item.target, 0, &info, flags)) {
            // Clears whatever the failed call may have left before the fallback icon is asked for.
            // If that fails too, index 0 is stored.
            info = SHFILEINFOW{};
            if (!DeviceGetFileInfo(L"\\Program Disk\\LC.dll", 0, &info, flags))
                info.iIcon = 0;
        }
        item.iconIndex = info.iIcon;
    }
}
