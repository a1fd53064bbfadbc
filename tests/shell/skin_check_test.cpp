// The skin checker finds each kind of fault at its line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "skin_check.h"

namespace {

const std::string kHeader =
    "255,255,255\r\n000,000,000\r\n192,192,192\r\n002\r\n004,004\r\n010,280\r\n"
    "010,050,230,250\r\n250,000,250,000,270,020\r\n";  // 8 lines: items start on line 9

// The width of 480 and height of 294 set the limits the cases probe. A pressed image 40 wide that
// starts at x 460 would end at 500, and a tab 40 wide taken from x 470 would end at 510, so both
// reach past the bitmap.
SkinFiles BitmapFound()
{
    SkinFiles files;
    files.bitmapName = "x00.bmp";
    files.bitmapFound = true;
    files.bitmapWidth = 480;
    files.bitmapHeight = 294;
    return files;
}

// A whole description, checked beside a 480 x 294 bitmap unless files say otherwise.
std::vector<SkinProblem> CheckText(const std::string& text, SkinFiles files = BitmapFound())
{
    SkinDescription d{};
    std::vector<SkinPiece> pieces;
    // The order matters: ReadSkin fills d and pieces from the text, and CheckSkin then judges both
    // beside that same text.
    ReadSkin(text.data(), text.size(), d, pieces);
    return CheckSkin(text.data(), text.size(), d, pieces, files);
}

std::vector<SkinProblem> Check(const std::string& items, SkinFiles files = {})
{
    // An empty bitmap name stands for "no files given" and is replaced by the 480 x 294 bitmap. A
    // test that wants a missing or damaged bitmap must therefore set a name, or its other fields
    // are lost here.
    if (files.bitmapName.empty())
        files = BitmapFound();
    std::string text = kHeader + items;
    SkinDescription d{};
    std::vector<SkinPiece> pieces;
    ReadSkin(text.data(), text.size(), d, pieces);
    return CheckSkin(text.data(), text.size(), d, pieces, files);
}

TEST(SkinCheck, AGoodDescriptionHasNoProblems)
{
    // The type 31 item spans (0,0)-(240,40), across both items on the two lines before it, and
    // still no overlap is expected. The type 00 item starts at y 40, where the type 31 item ends,
    // so a shared edge is no overlap either.
    EXPECT_TRUE(Check("00,1,4,010,040,050,080,250,040\r\n"
                      "04,1,0,000,000,040,020,300,000,01\r\n"
                      "03,1,0,040,000,080,020,340,000,\"\\windows\\calc.exe\"\r\n"
                      "31,0,0,000,000,240,040,001,001&\r\n"
                      "000,000,040,020,300,000*\r\n")
                    .empty());
    // The longest command text that the home screen reads whole, and a last
    // line ended by "*" and LF alone, as the format allows.
    EXPECT_TRUE(Check("03,1,0,040,000,080,020,340,000,\"" + std::string(118, 'a') + "\"&\r\n03\r\n" +
                      "000,000,040,020,300,000*\n")
                    .empty());
}

TEST(SkinCheck, EachFaultAtItsLineAndColumn)
{
    // Columns count from 1 in an item line: the type is at 1, the left edge at 8, the top at 12,
    // the right edge at 16, the bottom at 20, the last two numbers at 24 and 28, and the end mark
    // at 31. A left edge written as "0100" thus has its surplus digit at column 11. In the overlap
    // case the rectangles share x 40 to 50 and y 70 to 80, and the later item is the one blamed.
    struct Case {
        const char* name;
        std::string items;
        int line, column;
        const char* words;  // part of the message
    } cases[] = {
        {"letters in a number", "00,1,4,0x0,040,050,080,250,040*\r\n", 9, 8, "not a number"},
        {"line one column short", "00,1,4,10,040,050,080,250,040*\r\n", 9, 8, "shorter than its columns"},
        {"line one column long", "00,1,4,0100,040,050,080,250,040*\r\n", 9, 11, "longer than its columns"},
        {"extra characters at the end", "00,1,4,010,040,050,080,250,0400\r\n00,1,4,010,040,050,080,250,040*", 9, 31,
         "longer than its columns"},
        {"unknown type", "44,1,4,010,040,050,080,250,040*\r\n", 9, 1, "unknown item type 44"},
        {"outside the page", "00,1,4,200,040,250,080,250,040*\r\n", 9, 8, "outside the 240 x 294 page"},
        {"pressed image outside", "00,1,4,010,040,050,080,460,040*\r\n", 9, 24, "pressed image"},
        {"overlap", "00,1,4,010,040,050,080,250,040\r\n07,1,2,040,070,080,100,300,040*\r\n", 10, 8, "overlaps item 0"},
        {"no end mark", "00,1,4,010,040,050,080,250,040\r\n", 9, 31, "do not end"},
        {"tab outside the bitmap", "00,1,4,010,040,050,080,250,040&\r\n000,000,040,020,470,000*\r\n", 10, 17,
         "outside the bitmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SkinProblem> problems = Check(c.items);
        ASSERT_FALSE(problems.empty());
        std::string all;
        bool found = false;
        for (const SkinProblem& p : problems) {
            all += std::to_string(p.line) + ":" + std::to_string(p.column) + " " + p.message + "\n";
            // Words, line and column must agree in one and the same problem. Further problems in
            // the list are tolerated here; the exact list is compared in
            // TheFaultItselfOnceWhereItStands.
            found = found || (p.message.find(c.words) != std::string::npos && p.line == c.line &&
                              p.column == c.column);
        }
        EXPECT_TRUE(found) << all;
    }
}

std::string WithLfAlone(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// Makes count equal tab lines of 23 characters, so an end mark stands at column 24. Only the final
// line gets last as its ending, which lets a case join two runs, the first ended by "&" and the
// second by "*".
std::string TabLines(int count, const char* last)
{
    std::string tabs;
    for (int i = 0; i < count; ++i)
        tabs += std::string("000,000,010,010,300,000") + (i == count - 1 ? last : "\r\n");
    return tabs;
}

// Line and column of the byte at offset.
std::pair<int, int> PositionIn(const std::string& text, size_t offset)
{
    size_t lineStart = text.rfind('\n', offset - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    return {1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n')),
            static_cast<int>(offset - lineStart) + 1};
}

// Each fault is told once, where it stands, and what it shifts is not told again:
// the whole list of problems is compared.
TEST(SkinCheck, TheFaultItselfOnceWhereItStands)
{
    // The three links and the command item stand side by side, at x 10-50, 60-100, 110-150 and
    // 160-200. They can be combined in any case without adding an overlap to the expected list.
    const std::string link = "00,1,4,010,040,050,080,250,040";
    const std::string link2 = "00,1,4,060,040,100,080,250,040";
    const std::string link3 = "00,1,4,110,040,150,080,250,040";
    // Left without its closing quote on purpose. The opening quote is at column 32 and the 17
    // characters of the path fill columns 33 to 49, so the fault is expected at column 50.
    const std::string command = "03,1,0,160,040,200,080,300,040,\"\\windows\\calc.exe";
    const std::string tenThousandTabs = kHeader + link + "&\r\n" + TabLines(10000, "*\r\n");
    const std::pair<int, int> cut = PositionIn(tenThousandTabs, kMaxSkinTextBytes);
    SkinFiles noBitmap;
    noBitmap.bitmapName = "gone00.bmp";

    struct Expected {
        int line, column;
        const char* words;  // part of the message
    };
    struct Case {
        const char* name;
        std::string text;
        SkinFiles files;
        std::vector<Expected> problems;
    } cases[] = {
        {"every line ends in LF alone", WithLfAlone(kHeader + link + "\r\n" + link2 + "&\r\n" + TabLines(3, "*\r\n")),
         BitmapFound(), {{1, 12, "the line ends in LF alone"}}},
        {"one item line ends in LF alone", kHeader + link + "\n" + link2 + "\r\n" + link3 + "*\r\n", BitmapFound(),
         {{9, 31, "the line ends in LF alone"}}},
        {"the font line ends in LF alone",
         "255,255,255\r\n000,000,000\r\n192,192,192\r\n002\n004,004\r\n010,280\r\n010,050,230,250\r\n"
         "250,000,250,000,270,020\r\n" + link + "*\r\n",
         BitmapFound(), {{4, 4, "the line ends in LF alone"}}},
        {"the \"&\" line ends in LF alone", kHeader + link + "&\n" + TabLines(2, "*\r\n"), BitmapFound(),
         {{9, 32, "the line ends in LF alone"}}},
        {"a line one column short, more lines after it",
         kHeader + "00,1,4,10,040,050,080,250,040\r\n" + link2 + "\r\n" + link3 + "&\r\n" + TabLines(3, "*\r\n"),
         BitmapFound(), {{9, 8, "shorter than its columns"}}},
        {"lines in LF alone beside a missing bitmap", WithLfAlone(kHeader + link + "*\r\n"), noBitmap,
         {{0, 0, "bitmap gone00.bmp is missing"}, {1, 12, "the line ends in LF alone"}}},
        {"a command text without its closing quote",
         kHeader + command + "\r\n" + link2 + "\r\n" + "03,1,0,010,100,050,140,300,040,\"\\x.exe\"*\r\n",
         BitmapFound(), {{9, 50, "no closing quote before the line ends"}}},
        {"a command text without its opening quote",
         kHeader + "03,1,0,160,040,200,080,300,040,\\windows\\calc.exe\"*\r\n", BitmapFound(),
         {{9, 32, "does not begin with a double quote"}}},
        {"the description ends inside a command text", kHeader + link + "\r\n" + command, BitmapFound(),
         {{10, 50, "ends inside the command text"}}},
        {"a command text of 119 characters",
         kHeader + "03,1,0,160,040,200,080,300,040,\"" + std::string(119, 'a') + "\"*\r\n", BitmapFound(),
         {{9, 152, "longer than 118 characters"}}},
        {"a tab line ends in \"&\"", kHeader + link + "&\r\n" + TabLines(1, "&\r\n") + TabLines(2, "*\r\n"),
         BitmapFound(), {{10, 24, "a tab line ends in \"&\""}}},
        {"21 tab lines", kHeader + link + "&\r\n" + TabLines(21, "*\r\n"), BitmapFound(),
         {{30, 1, "more than 20 page tabs"}}},
        {"10000 tab lines", tenThousandTabs, BitmapFound(),
         {{30, 1, "more than 20 page tabs"}, {cut.first, cut.second, "reads only the first 65536 bytes"}}},
        {"a missing bitmap", kHeader + link + "*\r\n", noBitmap, {{0, 0, "bitmap gone00.bmp is missing"}}},
        {"a missing bitmap named by the bitmap code", kHeader + link + "&\r\n03\r\n" + TabLines(1, "*\r\n"),
         noBitmap, {{10, 1, "bitmap gone00.bmp (named by this bitmap code) is missing"}}},
        {"an empty description", "", BitmapFound(), {{1, 1, "the description is empty"}}},
        {"a description cut inside its header", "255,255,255\r\n000,000,000\r\n", BitmapFound(),
         {{3, 1, "ends before its first item"}}},
        {"the description ends inside its tabs", kHeader + link + "&\r\n" + TabLines(1, "\r\n") + "050,",
         BitmapFound(), {{11, 5, "ends inside its page tabs"}}},
        {"the description ends after \"&\"", kHeader + link + "&\r\n", BitmapFound(),
         {{10, 1, "ends inside its page tabs"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SkinProblem> problems = CheckText(c.text, c.files);
        std::string all;
        for (const SkinProblem& p : problems)
            all += std::to_string(p.line) + ":" + std::to_string(p.column) + " " + p.message + "\n";
        EXPECT_EQ(problems.size(), c.problems.size()) << all;
        // Lists of different length are not compared entry by entry: the index could run past the
        // shorter one. The mismatch is already reported with the whole list.
        if (problems.size() != c.problems.size())
            continue;
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].line, c.problems[i].line) << all;
            EXPECT_EQ(problems[i].column, c.problems[i].column) << all;
            EXPECT_NE(problems[i].message.find(c.problems[i].words), std::string::npos) << all;
        }
    }
}

TEST(SkinCheck, AShiftingFaultSaysOnceThatLaterPiecesAreNotListed)
{
    // Nine lines lack their CR, yet a single problem is expected, because the first one already
    // puts everything after it out of its columns.
    std::vector<SkinProblem> problems = CheckText(WithLfAlone(kHeader + "00,1,4,010,040,050,080,250,040*\r\n"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("every later piece is read out of its columns"), std::string::npos);

    problems = Check("00,1,4,0x0,040,050,080,250,040*\r\n");  // letters in place: nothing shifts
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message.find("out of its columns"), std::string::npos);
}

TEST(SkinCheck, MoreItemsThanTextSlots)
{
    std::string items;
    for (int i = 0; i < 31; ++i) {
        char line[48];
        snprintf(line, sizeof(line), "00,0,4,%03d,000,%03d,001,000,000\r\n", i * 7, i * 7 + 7);
        items += line;
    }
    items += "07,0,2,000,100,010,110,000,000*\r\n";
    std::vector<SkinProblem> problems = Check(items);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 9 + 30);
    EXPECT_NE(problems[0].message.find("more than 30"), std::string::npos);
}

TEST(SkinCheck, MissingBitmapIsAProblemMissingStripsAreNot)
{
    SkinFiles files;
    files.bitmapName = "gone00.bmp";
    std::vector<SkinProblem> problems = Check("00,1,4,010,040,050,080,250,040*\r\n", files);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("gone00.bmp is missing"), std::string::npos);
}

TEST(SkinCheck, BitmapsThatCannotBeLoadedAreProblemsWithTheirReason)
{
    SkinFiles files;
    // A reason in bitmapDamage must give the "cannot be loaded" message with that reason, not the
    // "is missing" one. The taskbar strip is marked as found and has no damage, so just two
    // problems remain.
    files.bitmapName = "cut00.bmp";
    files.bitmapDamage = "the file ends before the bitmap's last pixel row";
    files.pimStripName = "cut81.bmp";
    files.pimStripDamage = "the file is too short to hold a bitmap's headers";
    files.taskbarStripName = "cut82.bmp";
    files.taskbarStripFound = true;
    std::vector<SkinProblem> problems = Check("00,1,4,010,040,050,080,250,040*\r\n", files);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].message,
              "bitmap cut00.bmp cannot be loaded: the file ends before the bitmap's last pixel row; the home screen "
              "keeps the picture it showed before");
    EXPECT_EQ(problems[1].message,
              "icon strip cut81.bmp cannot be loaded: the file is too short to hold a bitmap's headers; the built-in "
              "icons are shown");

    // The same file states must also show in the description of the skin: strip 81 as damaged and
    // replaced by the built-in one, strip 82 as the skin's own.
    std::string text = kHeader + "00,1,4,010,040,050,080,250,040*\r\n";
    SkinDescription d{};
    ParseSkinText(text.data(), text.size(), d);
    EXPECT_NE(DescribeSkin(d, files).find("81: damaged, built-in shown, 82: own"), std::string::npos);
}

TEST(SkinCheck, DescriptionNamesTypesSlotsAndCode)
{
    std::string text = kHeader + "07,1,2,010,260,030,280,250,260\r\n00,1,4,010,040,050,080,250,040&\r\n03\r\n"
                                 "000,000,040,020,300,000*\r\n";
    SkinDescription d{};
    ParseSkinText(text.data(), text.size(), d);
    // No file is named or found here, so the description has to come from the parsed text alone.
    SkinFiles files;
    std::string described = DescribeSkin(d, files);
    EXPECT_NE(described.find("SharedLink"), std::string::npos);
    EXPECT_NE(described.find("slot 30"), std::string::npos);
    EXPECT_NE(described.find("slot 0"), std::string::npos);
    EXPECT_NE(described.find("bitmap code        \"03\""), std::string::npos);
    EXPECT_NE(described.find("page 1  (0,0)-(40,20) from 300,0"), std::string::npos);
    // The header's font line "002" is shown as the full code it stands for, 0x6C0 plus 2.
    EXPECT_NE(described.find("0x6C2"), std::string::npos);
}

}  // namespace
