// The skin description's fixed columns, read as the home screen reads them.
#include <gtest/gtest.h>

#include <string>

#include "skin_format.h"

namespace {

// Neighbouring values differ where a mix-up would matter, such as 010,020,030 and 004,006, so that
// a number read from its neighbour's columns is noticed.
const std::string kHeader =
    "255,255,255\r\n"   // text colour
    "010,020,030\r\n"   // PIM list fill
    "192,192,192\r\n"   // button face
    "002\r\n"           // fonts: defaults with a white shadow
    "004,006\r\n"       // icon offset
    "240,000\r\n"       // page name hidden
    "010,050,230,250\r\n"
    "250,000,250,000,270,020\r\n";

// The description starts value-initialized. That matters because ParseSkinText leaves fields alone
// that the text does not reach, as FieldsBeyondTheDataKeepTheirValues shows.
SkinDescription Parse(const std::string& text)
{
    SkinDescription d{};
    ParseSkinText(text.data(), text.size(), d);
    return d;
}

TEST(SkinFormat, HeaderLinesGiveColoursPositionsAndPimSources)
{
    SkinDescription d = Parse(kHeader + "00,1,3,010,020,050,060,250,020*\n");
    const SkinHeader& h = d.header;
    EXPECT_EQ(h.textRgb[0], 255);
    EXPECT_EQ(h.pimFillRgb[1], 20);
    EXPECT_EQ(h.pimFillRgb[2], 30);
    EXPECT_EQ(h.buttonFaceRgb[0], 192);
    EXPECT_EQ(h.iconOffsetX, 4);
    EXPECT_EQ(h.iconOffsetY, 6);
    EXPECT_EQ(h.pageNameX, 240);
    EXPECT_EQ(h.pimHome[0], 10);
    EXPECT_EQ(h.pimHome[3], 250);
    EXPECT_EQ(h.pimTitleX, 250);
    EXPECT_EQ(h.closeNormalX, 250);
    // The last header line holds six numbers; the pressed position is the fifth (270) and the
    // close button's y the sixth (020).
    EXPECT_EQ(h.closePressedX, 270);
    EXPECT_EQ(h.closeY, 20);
}

TEST(SkinFormat, FontLineInBothForms)
{
    // The short form adds its last digit to the default codes: "002" gives 0x6C0 + 2 and 0x280 +
    // 2. The long form gives both codes outright, in upper or lower case. It is four characters
    // longer, so a wrong choice of form would shift every column after it.
    struct Case {
        const char* line;
        uint16_t mainCode, smallCode;
    } cases[] = {
        {"002\r\n", 0x6C2, 0x282},      // three characters: the shadow digit
        {"000\r\n", 0x6C0, 0x280},
        {"7C0,2A0\r\n", 0x7C0, 0x2A0},  // two hexadecimal codes
        {"6c1,281\r\n", 0x6C1, 0x281},
    };
    for (const Case& c : cases) {
        std::string text = "000,000,000\r\n000,000,000\r\n192,192,192\r\n" + std::string(c.line) +
                           "004,006\r\n240,000\r\n010,050,230,250\r\n250,000,250,000,270,020\r\n"
                           "00,1,3,010,020,050,060,250,020*\n";
        SkinDescription d = Parse(text);
        EXPECT_EQ(d.header.mainFontCode, c.mainCode) << c.line;
        EXPECT_EQ(d.header.smallFontCode, c.smallCode) << c.line;
        // Both forms leave the reading position at the next line.
        EXPECT_EQ(d.header.iconOffsetX, 4) << c.line;
        ASSERT_EQ(d.itemCount, 1) << c.line;
        EXPECT_EQ(d.items[0].right, 50) << c.line;
    }
}

TEST(SkinFormat, ItemColumnsAndStarEnding)
{
    // The "*" on the second item ends the reading, so the third line must not be counted. "-10"
    // shows that a sign takes one of the three columns of a number.
    SkinDescription d = Parse(kHeader +
                              "00,1,3,010,020,050,060,250,020\r\n"
                              "07,2,5,-10,100,200,130,000,001*\n"
                              "00,1,3,010,020,050,060,250,020\r\n");
    ASSERT_EQ(d.itemCount, 2);
    EXPECT_EQ(d.itemsEnd, '*');
    const SkinItemLine& link = d.items[0];
    EXPECT_EQ(link.type, 0);
    EXPECT_EQ(link.pressStyle, 1);
    EXPECT_EQ(link.iconStyle, 3);
    EXPECT_EQ(link.left, 10);
    EXPECT_EQ(link.top, 20);
    EXPECT_EQ(link.right, 50);
    EXPECT_EQ(link.bottom, 60);
    EXPECT_EQ(link.param1, 250);
    EXPECT_EQ(link.param2, 20);
    EXPECT_EQ(d.items[1].type, 7);
    EXPECT_EQ(d.items[1].left, -10);
    EXPECT_EQ(d.tabCount, 0);
    EXPECT_FALSE(d.hasBitmapCode);
}

TEST(SkinFormat, CommandTextAndPageCode)
{
    SkinDescription d = Parse(kHeader +
                              "03,1,0,010,020,050,060,250,020,\"\\windows\\calc.exe\"\r\n"
                              "04,1,0,060,020,100,060,300,020,05*\n");
    ASSERT_EQ(d.itemCount, 2);
    EXPECT_STREQ(d.items[0].text, "\\windows\\calc.exe");
    EXPECT_STREQ(d.items[1].text, "05");
}

TEST(SkinFormat, CommandTextWithoutClosingQuoteStopsWhenFull)
{
    std::string longText(200, 'a');
    SkinDescription d = Parse(kHeader + "03,1,0,010,020,050,060,250,020,\"" + longText);
    // At least one item is asked for, not exactly one, since the test leaves open what becomes of
    // the characters after the full text. What counts is that the text stops at kCommandTextChars
    // without running past its buffer.
    ASSERT_GE(d.itemCount, 1);
    EXPECT_EQ(std::string(d.items[0].text), std::string(kCommandTextChars, 'a'));
}

TEST(SkinFormat, TabsWithAndWithoutCodeLine)
{
    const std::string items = "04,1,0,000,040,048,060,300,040,01&\r\n";
    const std::string tabs = "000,040,048,060,300,040\r\n"
                             "048,040,096,060,348,040*\r\n";

    // After "&" the next line may be a two-character code or already the first tab. Both start
    // with "0" here, so the reader has to look further than the first character to tell them
    // apart.
    SkinDescription withCode = Parse(kHeader + items + "03\r\n" + tabs);
    EXPECT_TRUE(withCode.hasBitmapCode);
    EXPECT_EQ(withCode.bitmapCode[0], '0');
    EXPECT_EQ(withCode.bitmapCode[1], '3');
    ASSERT_EQ(withCode.tabCount, 2);
    EXPECT_EQ(withCode.tabs[1].left, 48);
    EXPECT_EQ(withCode.tabs[1].sourceX, 348);

    // Without a code line the reading steps back and the first tab is read whole.
    SkinDescription without = Parse(kHeader + items + tabs);
    EXPECT_FALSE(without.hasBitmapCode);
    ASSERT_EQ(without.tabCount, 2);
    EXPECT_EQ(without.tabs[0].left, 0);
    EXPECT_EQ(without.tabs[0].top, 40);
    EXPECT_EQ(without.tabs[0].right, 48);
    EXPECT_EQ(without.tabs[0].sourceY, 40);
}

TEST(SkinFormat, MoreThanTwentyTabsKeepsTwenty)
{
    std::string tabs;
    for (int i = 0; i < 25; ++i) {
        char line[40];
        snprintf(line, sizeof(line), "%03d,000,010,010,000,000%s", i, i == 24 ? "*\r\n" : "\r\n");
        tabs += line;
    }
    SkinDescription d = Parse(kHeader + "00,1,3,010,020,050,060,250,020&\r\n" + tabs);
    EXPECT_EQ(d.tabCount, kMaxPageTabs);
    EXPECT_EQ(d.tabs[19].left, 19);
    // The dropped ones are read all the same: the tabs still end at the "*".
    EXPECT_EQ(d.tabLinesRead, 25);
    EXPECT_EQ(d.firstDroppedTabLine, 9 + 21);
    EXPECT_EQ(d.tabsEnd, '*');
}

TEST(SkinFormat, TabsCutShortHaveNoEndMark)
{
    SkinDescription d = Parse(kHeader + "00,1,3,010,020,050,060,250,020&\r\n000,040,048,060,300,040\r\n050,");
    EXPECT_EQ(d.itemsEnd, '&');
    EXPECT_EQ(d.tabsEnd, 0);
    // The second tab counts although the data ends after its first number; its left edge is kept,
    // and tabsEnd stays 0 because no "*" was met.
    ASSERT_EQ(d.tabCount, 2);
    EXPECT_EQ(d.tabs[1].left, 50);
    EXPECT_EQ(d.firstDroppedTabLine, 0);
}

TEST(SkinFormat, FortyOneItemLinesKeepForty)
{
    std::string items;
    for (int i = 0; i < 41; ++i) {
        char line[48];
        snprintf(line, sizeof(line), "00,1,3,%03d,020,050,060,250,020\r\n", i);
        items += line;
    }
    SkinDescription d = Parse(kHeader + items);
    // Left edges run from 0 to 40, so a left edge of 39 in the last kept item shows that the first
    // forty were kept in order and the 41st was dropped.
    EXPECT_EQ(d.itemCount, kMaxSkinItems);
    EXPECT_EQ(d.items[39].left, 39);
}

TEST(SkinFormat, ShiftedColumnsShiftEveryLaterPiece)
{
    // One digit too few in the first item's left edge: its own numbers still read
    // (atoi stops at the commas), but the next line starts one column late.
    SkinDescription d = Parse(kHeader +
                              "00,1,3,10,020,050,060,250,020\r\n"
                              "00,1,3,010,020,050,060,250,020*\n");
    // Traced by column: the left edge reads "10," as 10, and the last number reads "20" and the CR
    // as 20. The two characters skipped as the line end are then the LF and the first "0" of the
    // next line. That line is read from "0,1,3,", so its second and third fields land on commas
    // and give 0.
    ASSERT_EQ(d.itemCount, 2);
    EXPECT_EQ(d.items[0].left, 10);
    EXPECT_EQ(d.items[0].param2, 20);
    EXPECT_EQ(d.items[1].type, 0);
    EXPECT_EQ(d.items[1].pressStyle, 0);  // "," where the 1 was meant
    EXPECT_EQ(d.items[1].iconStyle, 0);
    EXPECT_EQ(d.itemsEnd, 0);             // the "*" fell into the last number
}

TEST(SkinFormat, EndOfDataEndsTheItems)
{
    // A last line without its end mark is kept; nothing is made up after it.
    SkinDescription d = Parse(kHeader + "00,1,3,010,020,050,060,250,020\r\n00,1,3,070,020,110,060,250,020");
    EXPECT_EQ(d.itemCount, 2);
    EXPECT_EQ(d.items[1].right, 110);
    EXPECT_EQ(d.itemsEnd, 0);
}

TEST(SkinFormat, FieldsBeyondTheDataKeepTheirValues)
{
    SkinDescription d{};
    // Values set beforehand, so that a field overwritten with 0 could be told from one left alone.
    // The text ends after the second header line, before the icon offset and the PIM position.
    d.header.pimHome[0] = 77;
    d.header.iconOffsetX = 9;
    const std::string shortHeader = "255,255,255\r\n010,020,030\r\n";
    ParseSkinText(shortHeader.data(), shortHeader.size(), d);
    EXPECT_EQ(d.header.textRgb[0], 255);
    EXPECT_EQ(d.header.iconOffsetX, 9);
    EXPECT_EQ(d.header.pimHome[0], 77);
    EXPECT_EQ(d.itemCount, 0);
}

TEST(SkinFormat, NumbersReadAsAtoiReadsThem)
{
    // Reading stops at the first character that is no digit: "1a2" gives 1, and "abc" or an empty
    // text gives 0. Leading blanks and a sign are accepted.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"010", 10}, {"  7", 7}, {"-12", -12}, {"+05", 5}, {"1a2", 1}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimal(c.text, strlen(c.text)), c.value) << c.text;
    EXPECT_EQ(ReadHex3("7C0"), 0x7C0u);
    EXPECT_EQ(ReadHex3("2a0"), 0x2A0u);
    EXPECT_EQ(ReadHex3(" 12"), 0u);  // "%x" stops at the blank after the leading zero
}

}  // namespace
