// The skin checker: what a description says, as the home screen reads it, and
// every problem found in it with its line and column.
#pragma once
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
