// The skin checker finds each kind of fault at its line and column.
#include <gtest/gtest.h>

#include <string>

#include "skin_check.h"

namespace {

const std::string kHeader =
    "255,255,255\r\n000,000,000\r\n192,192,192\r\n002\r\n004,004\r\n010,280\r\n"
    "010,050,230,250\r\n250,000,250,000,270,020\r\n";  // 8 lines: items start on line 9

std::vector<SkinProblem> Check(const std::string& items, SkinFiles files = {})
{
    if (files.bitmapName.empty()) {
        files.bitmapName = "x00.bmp";
        files.bitmapFound = true;
        files.bitmapWidth = 480;
        files.bitmapHeight = 294;
    }
    std::string text = kHeader + items;
    SkinDescription d{};
    std::vector<SkinPiece> pieces;
    ParseSkinText(text.data(), text.size(), d, &pieces);
    return CheckSkin(text.data(), text.size(), d, pieces, files);
}

TEST(SkinCheck, AGoodDescriptionHasNoProblems)
{
    EXPECT_TRUE(Check("00,1,4,010,040,050,080,250,040\r\n"
                      "04,1,0,000,000,040,020,300,000,01\r\n"
                      "03,1,0,040,000,080,020,340,000,\"\\windows\\calc.exe\"\r\n"
                      "31,0,0,000,000,240,040,001,001&\r\n"
                      "000,000,040,020,300,000*\r\n")
                    .empty());
}

TEST(SkinCheck, EachFaultAtItsLineAndColumn)
{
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
            found = found || (p.message.find(c.words) != std::string::npos && p.line == c.line &&
                              p.column == c.column);
        }
        EXPECT_TRUE(found) << all;
    }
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
    SkinFiles files;
    std::string described = DescribeSkin(d, files);
    EXPECT_NE(described.find("SharedLink"), std::string::npos);
    EXPECT_NE(described.find("slot 30"), std::string::npos);
    EXPECT_NE(described.find("slot 0"), std::string::npos);
    EXPECT_NE(described.find("bitmap code        \"03\""), std::string::npos);
    EXPECT_NE(described.find("page 1  (0,0)-(40,20) from 300,0"), std::string::npos);
    EXPECT_NE(described.find("0x6C2"), std::string::npos);
}

}  // namespace
