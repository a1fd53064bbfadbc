// The skin description's fixed-column text format, read into plain values.
// Nothing here touches windows or files, so the home screen and the skin tools
// read descriptions with the very same code.
//
// The format is read in fixed-size pieces exactly as they stand; a line that is
// shorter or longer than its columns shifts every later piece. Numbers are read
// as atoi reads them (leading blanks or zeros, an optional sign, digits up to
// the first other character); font codes are three hexadecimal digits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kMaxSkinItems = 40;
constexpr int kMaxPageTabs = 20;
constexpr int kCommandTextChars = 119;
// The home screen reads a description's first 64 KB; the rest is never seen.
constexpr size_t kMaxSkinTextBytes = 64 * 1024;
// The default fonts: what the short font line ("00D", shadow D) stands for, with
// the shadow added, and what the home screen shows before any description is read.
constexpr uint16_t kDefaultMainFontCode = 0x6C0;
constexpr uint16_t kDefaultSmallFontCode = 0x280;

struct SkinHeader {
    int textRgb[3];
    int pimFillRgb[3];
    int buttonFaceRgb[3];
    uint16_t mainFontCode;
    uint16_t smallFontCode;
    int iconOffsetX, iconOffsetY;
    int pageNameX, pageNameY;        // an x of 240 or more hides the page name
    int pimHome[4];                  // left, top, right, bottom
    int pimTitleX, pimTitleY;        // the 240 x 20 title strip in the bitmap
    int closeNormalX;                // the 20 x 20 close button, normal
    int pimUnused;                   // read, without effect
    int closePressedX;               // the close button, pressed
    int closeY;                      // source y of both close buttons
};

struct SkinItemLine {
    int16_t type;
    int16_t pressStyle;
    int16_t iconStyle;
    int32_t left, top, right, bottom;
    int32_t param1, param2;
    // The command text of a command button or the two-character page code of a
    // page button, single-byte as in the file.
    char text[kCommandTextChars + 1];
    int line;  // 1-based line of the description where the item starts
};

struct PageTab {
    int32_t left, top, right, bottom;
    int32_t sourceX, sourceY;
};

struct SkinDescription {
    SkinHeader header;
    SkinItemLine items[kMaxSkinItems];
    int itemCount;
    PageTab tabs[kMaxPageTabs];
    int tabLines[kMaxPageTabs];  // 1-based line of each tab in the description
    int tabCount;
    // Every tab line read, the dropped ones beyond the 20 kept included, and the
    // 1-based line of the first dropped one (0 when none was dropped).
    int tabLinesRead;
    int firstDroppedTabLine;
    bool hasBitmapCode;
    char bitmapCode[2];
    // How the items ended: '*' (end), '&' (tabs follow), 0 when the file ended or
    // the 40th item was read.
    char itemsEnd;
    // How the tabs ended: '*', or 0 when the file ended first (or there are none).
    char tabsEnd;
};

// What each piece read from the description was meant to be, and where it stood:
// the skin checker compares this with what the file actually holds there.
enum class PieceKind { Number, FontCodes, Separator, LineEnd, ItemEnd, Text, PageCode, BitmapCode };

struct SkinPiece {
    PieceKind kind;
    size_t offset;     // byte offset in the description
    size_t length;     // bytes asked for
    size_t delivered;  // bytes the description still had
    int line;          // 1-based
    int column;        // 1-based
};

// Reads a description from its bytes into d. Fields the file does not reach keep
// the values d had, as the home screen keeps those of the previous page; the
// tabs, the item count and the bitmap code are always set anew. The end of the
// data ends the items and the tabs (an item begun before it is kept with what
// was read).
void ParseSkinText(const char* data, size_t size, SkinDescription& d, std::vector<SkinPiece>* pieces = nullptr);

// A number as atoi reads it from the first count characters of text.
int ReadDecimal(const char* text, size_t count);
// Three hexadecimal digits read with "%x" after a leading "0".
unsigned ReadHex3(const char* text);
