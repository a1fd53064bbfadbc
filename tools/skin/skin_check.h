// The skin checker: what a description says, as the home screen reads it, and
// every problem found in it with its line and column.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "skin_format.h"

struct SkinProblem {
    int line;    // 1-based; 0 for a problem of the skin's files as a whole
    int column;
    std::string message;
};

// What the checker knows about the files beside the description. A file that
// is there but cannot be loaded (a damaged bitmap) is not found; its damage
// says why.
struct SkinFiles {
    // False when the files were not looked at (a description checked before its
    // bitmaps are drawn): nothing is then said of them, found or missing.
    bool looked = true;
    std::string bitmapName;
    bool bitmapFound = false;
    std::string bitmapDamage;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    std::string pimStripName;
    bool pimStripFound = false;
    std::string pimStripDamage;
    std::string taskbarStripName;
    bool taskbarStripFound = false;
    std::string taskbarStripDamage;
};

// What a font code asks for: the character height in pixels, the weight, italic,
// and the shadow (1 black, 2 white, else none).
struct SkinFont {
    int height;
    int weight;
    bool italic;
    int shadow;
};
SkinFont DecodeFontCode(uint16_t code);

// A problem as the tools print it: "NAME:LINE:COLUMN: message", or "NAME: message"
// for a problem of the skin's files as a whole.
std::string ProblemText(const std::string& name, const SkinProblem& problem);

// The name of an item type, or "hot spot without action".
const char* ItemTypeName(int type);

// The text slot each item gets: 0-29 page slots, 30-39 shared slots, -1 none.
std::vector<int> ItemSlots(const SkinDescription& d);

// A readable account of the header, the items, the tabs and the bitmap code.
std::string DescribeSkin(const SkinDescription& d, const SkinFiles& files);

// Reads a description's bytes as the home screen does: no more than its first
// kMaxSkinTextBytes.
void ReadSkin(const char* data, size_t size, SkinDescription& d, std::vector<SkinPiece>& pieces);

// Every problem of the description, in the order of the file; line 0 is the
// skin's files as a whole. data and size are the whole description's bytes,
// d and pieces what ReadSkin made of them.
std::vector<SkinProblem> CheckSkin(const char* data, size_t size, const SkinDescription& d,
                                   const std::vector<SkinPiece>& pieces, const SkinFiles& files);
