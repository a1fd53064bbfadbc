// Pixels of the drawn page: tabs, icons and labels, shadows, widgets, outlines
// and pressed looks.
#include "shell_fixture.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "canvas.h"
#include "paint.h"
#include "skin.h"
#include "text.h"

namespace {

// The colours all differ, so one pixel tells which source it came from. The whole skin is filled
// with kPage first, so a kPage pixel on the screen means nothing was drawn over the background
// there.
constexpr COLORREF kPage = RGB(0, 128, 0);
constexpr COLORREF kTabSource = RGB(200, 0, 200);
constexpr COLORREF kPressedSource = RGB(0, 0, 160);
constexpr COLORREF kText = RGB(255, 0, 0);
constexpr COLORREF kLargeIcon = RGB(255, 255, 0);
constexpr COLORREF kSmallIcon = RGB(0, 255, 255);

using velktest::Canvas;

// Image i of the list is a solid square of colours[i], so the colour seen on the screen gives the
// index that was drawn. The caller destroys the list.
HIMAGELIST SolidImageList(int size, const std::vector<COLORREF>& colours)
{
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, static_cast<int>(colours.size()), 0);
    for (COLORREF colour : colours) {
        Canvas image(size, size);
        image.Fill(RECT{0, 0, size, size}, colour);
        // The canvas's bitmap is still selected into its DC, and a bitmap can be selected into
        // only one DC at a time, so the image list is given a copy. Width and height 0 keep the
        // original size.
        HBITMAP copy = static_cast<HBITMAP>(CopyImage(GetCurrentObject(image.dc(), OBJ_BITMAP), IMAGE_BITMAP, 0,
                                                      0, LR_CREATEDIBSECTION));
        // The mask colour must not be among the colours passed in, or that image would turn
        // transparent. The list keeps its own copy of the pixels, so the bitmap can be deleted
        // right after.
        ImageList_AddMasked(list, copy, RGB(1, 2, 3));
        DeleteObject(copy);
    }
    return list;
}

// Paints from skinCanvas_ to screen_ and then looks at single pixels. The skin is twice as wide as
// the page: columns 0 to 239 are the page itself, and the tab and pressed pictures lie to the
// right of it, from x = 300, where they are not seen until something copies them.
class Painting : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        skinCanvas_ = std::make_unique<Canvas>(480, 294);
        skinCanvas_->Fill(RECT{0, 0, 480, 294}, kPage);
        skinCanvas_->Fill(RECT{300, 0, 340, 20}, kTabSource);
        skinCanvas_->Fill(RECT{300, 100, 340, 140}, kPressedSource);
        // The base SetUp has just created a memory DC of its own; it has to be deleted before the
        // pointer is replaced, or it would leak.
        DeleteDC(skinDC);
        skinDC = skinCanvas_->dc();
        textColour = kText;
        // These must come after the base SetUp, which deletes the fonts left by an earlier test,
        // sets both handles to null and resets the font codes read here.
        mainFontHandle = CreateSkinFont(mainFont);
        smallFontHandle = CreateSkinFont(smallFont);
        largeSystemImages = SolidImageList(32, {kLargeIcon});
        smallSystemImages = SolidImageList(16, {kSmallIcon});
        // Icon i has a red value of 10 * (i + 1), so RGB(30, 0, 0) on the screen is icon 2 and
        // RGB(60, 0, 0) is icon 5.
        pimIcons = SolidImageList(12, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0),
                                       RGB(60, 0, 0)});
        skin = SkinDescription{};
        // At 240 the page name is not drawn. Its letters would otherwise add kText pixels to the
        // tests that count or measure text.
        skin.header.pageNameX = 240;
        itemCount = 0;
        appointmentTotal = taskTotal = 0;
        showHotSpots = false;
    }
    void TearDown() override
    {
        // The base TearDown deletes any skinDC that is not null, so it has to be cleared before
        // that call or the canvas's DC would be deleted twice.
        skinDC = nullptr;  // the canvas owns it
        skinCanvas_.reset();
        ImageList_Destroy(largeSystemImages);
        ImageList_Destroy(smallSystemImages);
        ImageList_Destroy(pimIcons);
        largeSystemImages = smallSystemImages = pimIcons = nullptr;
        ShellTest::TearDown();
    }

    // Takes the next slot of itemTable and ties it to the target and label buffers of the same
    // index. The buffers are not cleared: a test that sets itemCount back to 0 and adds again
    // finds the old text there until it writes a new one.
    PageItem& AddItem(int16_t type, RECT rect, int iconStyle = 0, int pressStyle = 0, int param1 = 0, int param2 = 0)
    {
        PageItem& item = itemTable[itemCount];
        item = PageItem{};
        item.type = type;
        item.rect = rect;
        item.iconStyle = static_cast<int16_t>(iconStyle);
        item.pressStyle = static_cast<int16_t>(pressStyle);
        item.param1 = param1;
        item.param2 = param2;
        item.target = textPool->targets[itemCount];
        item.label = textPool->labels[itemCount];
        ++itemCount;
        return item;
    }

    std::unique_ptr<Canvas> skinCanvas_;
    Canvas screen_{240, 294};
};

TEST_F(Painting, CurrentPagesTabIsCopiedFromItsSource)
{
    skin.tabs[0] = PageTab{0, 0, 40, 20, 0, 0};
    // The tab at index 2 belongs to page 3. Its rectangle is 40 by 20 and excludes the right and
    // bottom edges, so (139, 19) is the last copied pixel and (140, 10) is page again.
    skin.tabs[2] = PageTab{100, 0, 140, 20, 300, 0};
    pageNumber = 3;
    PaintPage(screen_.dc());
    EXPECT_EQ(screen_.At(100, 0), kTabSource);
    EXPECT_EQ(screen_.At(139, 19), kTabSource);
    EXPECT_EQ(screen_.At(140, 10), kPage);
    EXPECT_EQ(screen_.At(99, 10), kPage);
    pageNumber = 21;  // no tab beyond page 20
    // Painting again also has to bring the background back where the tab of page 3 was drawn a
    // moment ago.
    PaintPage(screen_.dc());
    EXPECT_EQ(screen_.At(100, 0), kPage);
}

TEST_F(Painting, IconAndLabelPlacesByIconStyle)
{
    skin.header.iconOffsetX = 4;
    skin.header.iconOffsetY = 2;
    struct Case {
        int style;
        COLORREF icon;      // colour at the icon's place, or kPage for none
        RECT labelArea;     // where the label's pixels must lie, relative to (L, T); empty for none
    } cases[] = {
        {0, kPage, {}},
        {1, kLargeIcon, {}},
        {2, kSmallIcon, {}},
        {3, kSmallIcon, {20, 0, 120, 20}},
        {4, kLargeIcon, {-20, 31, 52, 50}},
        {5, kSmallIcon, {20, 2, 120, 20}},
        {7, kSmallIcon, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        itemCount = 0;
        PageItem& link = AddItem(Link, RECT{60, 100, 110, 160}, c.style);
        link.kind = KindFile;
        CopyText(link.label, kLabelChars, L"Mail");
        PaintPage(screen_.dc());
        // The link's corner (60, 100) moved by the header's icon offset (4, 2).
        const int L = 64, T = 102;
        EXPECT_EQ(screen_.At(L, T), c.icon);
        // Together with the check above, this pins the icon's corner: one pixel further up and
        // left must still be page.
        EXPECT_EQ(screen_.At(L - 1, T - 1), kPage);
        RECT everywhere = {0, 0, 240, 294};
        RECT label = screen_.Bounds(kText, everywhere);
        if (IsRectEmpty(&c.labelArea)) {
            EXPECT_TRUE(IsRectEmpty(&label));
            continue;
        }
        ASSERT_FALSE(IsRectEmpty(&label));
        EXPECT_GE(label.left, L + c.labelArea.left);
        EXPECT_GE(label.top, T + c.labelArea.top);
        EXPECT_LE(label.right, L + c.labelArea.right);
        EXPECT_LE(label.bottom, T + c.labelArea.bottom);
    }
    // A style 4 label is centred under the 32-pixel icon.
    itemCount = 0;
    PageItem& link = AddItem(Link, RECT{60, 100, 110, 160}, 4);
    link.kind = KindFile;
    CopyText(link.label, kLabelChars, L"Mail");
    PaintPage(screen_.dc());
    RECT label = screen_.Bounds(kText, RECT{0, 0, 240, 294});
    // The icon's middle is at x = 80. The 2 pixels of play allow for the uneven blank space fonts
    // leave beside the first and last letter.
    EXPECT_NEAR((label.left + label.right) / 2.0, 64 + 16, 2.0);
}

TEST_F(Painting, ShadowIsACopyOnePixelRightAndDown)
{
    struct Case {
        uint16_t smallCode;
        // The font code decides the shadow: 0x281 gives black, 0x282 white, and the codes on
        // either side of them give none, which CLR_INVALID stands for here.
        COLORREF shadow;
    } cases[] = {{0x281, RGB(0, 0, 0)}, {0x282, RGB(255, 255, 255)}, {0x280, CLR_INVALID}, {0x283, CLR_INVALID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smallCode);
        smallFont = c.smallCode;
        itemCount = 0;
        PageItem& link = AddItem(Link, RECT{20, 20, 200, 60}, 5);
        link.kind = KindFile;
        CopyText(link.label, kLabelChars, L"Notes");
        PaintPage(screen_.dc());
        RECT area = {0, 0, 240, 294};
        RECT text = screen_.Bounds(kText, area);
        ASSERT_FALSE(IsRectEmpty(&text));
        if (c.shadow == CLR_INVALID) {
            EXPECT_EQ(screen_.Count(RGB(0, 0, 0), area) + screen_.Count(RGB(255, 255, 255), area), 0);
            continue;
        }
        RECT shadow = screen_.Bounds(c.shadow, area);
        // Only the right and bottom edges are compared. The text lies over its shadow and may hide
        // the shadow's leftmost or topmost pixels, but never the column and row that stick out
        // past it.
        EXPECT_EQ(shadow.right, text.right + 1);
        EXPECT_EQ(shadow.bottom, text.bottom + 1);
    }
}

TEST_F(Painting, EmptyWidgetsShowTheirTextsUnlessSuppressed)
{
    AddItem(AppointmentList, RECT{10, 10, 230, 60}, 0, 0, 3, 0);
    AddItem(TaskList, RECT{10, 100, 230, 150}, 0, 0, 3, 0);
    AddItem(AppointmentList, RECT{10, 200, 230, 250}, 1, 0, 3, 0);  // iconStyle 1: nothing when empty
    PaintPage(screen_.dc());
    // Counting starts at x = 25, 15 pixels into the widget, which leaves out the 12-pixel icon at
    // its left.
    EXPECT_GT(screen_.Count(kText, RECT{25, 10, 230, 60}), 0);
    EXPECT_GT(screen_.Count(kText, RECT{25, 100, 230, 150}), 0);
    EXPECT_EQ(screen_.Count(kText, RECT{0, 200, 240, 250}), 0);
    // The blank PIM icon (5) stands before the empty text.
    EXPECT_EQ(screen_.At(10, 10), RGB(60, 0, 0));
}

TEST_F(Painting, AnEmptyTextTooWideForItsWidgetGoesOnOnTheNextLine)
{
    // "No upcoming appointments" in the small font is wider than 80 pixels:
    // the words that do not fit the first line stand on the next.
    AddItem(AppointmentList, RECT{10, 10, 105, 80}, 0, 0, 3, 0);
    PaintPage(screen_.dc());
    HGDIOBJ old = SelectObject(screen_.dc(), smallFontHandle);
    TEXTMETRICW metrics;
    GetTextMetricsW(screen_.dc(), &metrics);
    SIZE whole;
    GetTextExtentPoint32W(screen_.dc(), L"No upcoming appointments", 24, &whole);
    SelectObject(screen_.dc(), old);
    // If the text did fit the 80 pixels from 25 to 105, the checks below would say nothing about
    // wrapping, so the test stops here.
    ASSERT_GT(whole.cx, 105 - 10 - 15) << "the text must be too wide for one line of the widget";
    const int secondLine = 10 + metrics.tmHeight;
    EXPECT_GT(screen_.Count(kText, RECT{25, 10, 105, secondLine}), 0);
    EXPECT_GT(screen_.Count(kText, RECT{25, secondLine, 105, secondLine + metrics.tmHeight}), 0)
        << "the rest of the text on the next line";
    EXPECT_EQ(screen_.Count(kText, RECT{105, 0, 240, 294}), 0);
}

TEST_F(Painting, AppointmentsSkipEarlierHoursAndStopAtTheMostLines)
{
    // Hour -2 is earlier than any current hour, 24 later than any; -1 has no hour.
    const int16_t hours[] = {-2, -2, 24, -1, 24};
    for (int i = 0; i < 5; ++i) {
        appointmentSummaries[i].hour = hours[i];
        // The icon number is the entry's index, so the colours on the screen show which entries
        // were drawn.
        appointmentSummaries[i].icon = static_cast<int16_t>(i);
        CopyText(appointmentSummaries[i].text, 82, L"Meeting");
    }
    appointmentTotal = 5;
    // param1 is the most lines, here 2. Entries 0 and 1 are skipped as past and do not use up
    // lines, entries 2 and 3 fill them, and entry 4 is left out although its hour is still to
    // come.
    AddItem(AppointmentList, RECT{10, 10, 230, 200}, 0, 0, 2, 0);
    PaintPage(screen_.dc());
    // Lines 3 and 4 are drawn, with their icons; line 5 is beyond the most lines.
    EXPECT_EQ(screen_.At(10, 10), RGB(30, 0, 0));
    // Lines follow each other by the text's height and 5 pixels.
    HGDIOBJ old = SelectObject(screen_.dc(), smallFontHandle);
    TEXTMETRICW metrics;
    GetTextMetricsW(screen_.dc(), &metrics);
    SelectObject(screen_.dc(), old);
    const int second = 10 + metrics.tmHeight + 5;
    EXPECT_EQ(screen_.At(10, second), RGB(40, 0, 0)) << metrics.tmHeight;
    // The pixel above must not belong to the icon yet, which fixes the second line's start
    // exactly.
    EXPECT_NE(screen_.At(10, second - 1), RGB(40, 0, 0));
    EXPECT_EQ(screen_.Count(RGB(50, 0, 0), RECT{0, 0, 240, 294}), 0);
    EXPECT_EQ(screen_.Count(RGB(10, 0, 0), RECT{0, 0, 240, 294}), 0);
}

// The low bits of param1 choose the picture, 8 aligns right and 16 centres. So 9 is 1 + 8: the
// picture of case 1, drawn at the right edge.
TEST_F(Painting, DatePicturesAndAlignment)
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    struct Case {
        int bits;
        const wchar_t* picture;
        UINT align;
    } cases[] = {
        {1, L"dddd',' MMMM d", 0},
        {2 | 16, L"MMMM d',' yyyy", DT_CENTER},
        {3 | 8, L"MM'/'dd'/'yyyy", DT_RIGHT},
        {0, L"ddd',' MMM dd',' yyyy", 0},
        {9, L"dddd',' MMMM d", DT_RIGHT},
    };
    const RECT rect = {10, 10, 230, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        itemCount = 0;
        AddItem(DateText, rect, 0, 0, c.bits, 0);
        PaintPage(screen_.dc());
        // The same text drawn by hand with the expected picture gives the same pixels.
        wchar_t expected[50];
        GetDateFormatW(0, 0, &today, c.picture, expected, 50);
        Canvas reference(240, 294);
        // The reference starts from the same skin background, so every pixel of the rectangle can
        // be compared and not just those in the text colour.
        BitBlt(reference.dc(), 0, 0, 240, 294, skinDC, 0, 0, SRCCOPY);
        SelectObject(reference.dc(), smallFontHandle);
        SetBkMode(reference.dc(), TRANSPARENT);
        SetTextColor(reference.dc(), kText);
        RECT r = rect;
        DrawTextW(reference.dc(), expected, -1, &r, c.align);
        int differing = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                differing += screen_.At(x, y) != reference.At(x, y);
        EXPECT_EQ(differing, 0) << "expected \"" << std::string(expected, expected + wcslen(expected)) << "\"";
        RECT drawn = screen_.Bounds(kText, rect);
        if (c.align == DT_RIGHT) {
            EXPECT_GE(drawn.right, rect.right - 3);
        } else if (c.align == 0) {
            EXPECT_LE(drawn.left, rect.left + 3);
        }
    }
}

TEST_F(Painting, OutlinesAreColouredByType)
{
    struct Case {
        int16_t type;
        COLORREF colour;
    } cases[] = {{Link, RGB(255, 255, 255)}, {OptionsButton, RGB(0, 255, 0)}, {PageButton, RGB(255, 0, 0)},
                 {SharedLink, RGB(255, 255, 0)}, {ExitButton, RGB(0, 0, 255)}, {DateText, RGB(0, 0, 255)}};
    // Items are 30 wide and 35 apart. The sixth starts at 5 + 5 * 35 = 180 and ends at 210, still
    // on the page.
    int x = 5;
    for (const Case& c : cases) {
        AddItem(c.type, RECT{x, 50, x + 30, 80});
        x += 35;
    }
    showHotSpots = true;
    PaintPage(screen_.dc());
    x = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Row 60 crosses the left side of each outline: black, the type's colour, black, then
        // page. On the right the last column is x + 29, so the colour is at x + 28.
        EXPECT_EQ(screen_.At(x, 60), RGB(0, 0, 0));
        EXPECT_EQ(screen_.At(x + 1, 60), c.colour);
        EXPECT_EQ(screen_.At(x + 2, 60), RGB(0, 0, 0));
        EXPECT_EQ(screen_.At(x + 3, 60), kPage);
        EXPECT_EQ(screen_.At(x + 28, 60), c.colour);
        x += 35;
    }
}

TEST_F(Painting, PressedAndReleasedLooks)
{
    // Press style 1 copies the skin picture at (param1, param2) over the item, style 2 draws a
    // sunken edge and leaves the middle alone, and style 0 changes nothing.
    PageItem& copied = AddItem(Link, RECT{20, 20, 60, 60}, 0, 1, 300, 100);
    PageItem& sunken = AddItem(Link, RECT{100, 20, 140, 60}, 0, 2);
    PageItem& none = AddItem(Link, RECT{180, 20, 220, 60}, 0, 0);
    (void)copied;
    (void)sunken;
    (void)none;
    PaintPage(screen_.dc());
    // The second argument is true for released, so false draws the pressed look.
    for (int i = 0; i < 3; ++i)
        DrawItemState(screen_.dc(), false, i);
    EXPECT_EQ(screen_.At(20, 20), kPressedSource);
    EXPECT_EQ(screen_.At(59, 59), kPressedSource);
    EXPECT_EQ(screen_.At(60, 60), kPage);
    EXPECT_NE(screen_.At(100, 20), kPage);  // the sunken edge
    EXPECT_EQ(screen_.At(120, 40), kPage);
    EXPECT_EQ(screen_.At(180, 20), kPage);
    for (int i = 0; i < 3; ++i)
        DrawItemState(screen_.dc(), true, i);
    EXPECT_EQ(screen_.At(20, 20), kPage);
    EXPECT_EQ(screen_.At(100, 20), kPage);

    // A pressed link with a target shows its icon again on top.
    itemTable[0].kind = KindFile;
    itemTable[0].iconStyle = 2;
    DrawItemState(screen_.dc(), false, 0);
    // The icon offset is 0 in this fixture's skin, so the 16-pixel icon covers 20 to 35 and the
    // pressed picture still shows at (50, 50).
    EXPECT_EQ(screen_.At(20, 20), kSmallIcon);
    EXPECT_EQ(screen_.At(50, 50), kPressedSource);
}

TEST_F(Painting, PageNameUsesTheSmallFontAndHidesAt240)
{
    CopyText(paths->pageName, kPageNameChars, L"Office");
    // 240 is the page's width and means no name at all; the second half of the test moves it to
    // 100 to see the same name appear.
    skin.header.pageNameX = 240;
    PaintPage(screen_.dc());
    EXPECT_EQ(screen_.Count(kText, RECT{0, 0, 240, 294}), 0);
    skin.header.pageNameX = 100;
    skin.header.pageNameY = 270;
    PaintPage(screen_.dc());
    RECT name = screen_.Bounds(kText, RECT{0, 0, 240, 294});
    EXPECT_GE(name.left, 100);
    EXPECT_GE(name.top, 270);
    EXPECT_LE(name.bottom, 270 + 14);
}

}  // namespace
