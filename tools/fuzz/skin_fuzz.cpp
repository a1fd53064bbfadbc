// Skin descriptions as the home screen reads them (shell/skin_format.cpp) and
// as the skin checker judges them (tools/skin/skin_check.cpp): any bytes are
// read, checked and described without a fault, and what is read stays within
// the description's bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "skin_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    SkinDescription d;
    std::memset(&d, 0, sizeof(d));
    std::vector<SkinPiece> pieces;
    ReadSkin(text, size, d, pieces);
    FUZZ_CHECK(d.itemCount >= 0 && d.itemCount <= kMaxSkinItems);
    FUZZ_CHECK(d.tabCount >= 0 && d.tabCount <= kMaxPageTabs && d.tabCount <= d.tabLinesRead);
    for (int i = 0; i < d.itemCount; ++i)
        FUZZ_CHECK(std::memchr(d.items[i].text, 0, sizeof(d.items[i].text)) != nullptr);
    for (const SkinPiece& piece : pieces) {
        FUZZ_CHECK(piece.delivered <= piece.length);
        FUZZ_CHECK(piece.offset + piece.delivered <= size);
        FUZZ_CHECK(piece.line >= 1 && piece.column >= 1);
    }

    // Checked twice: before the skin's files are drawn, and with a bitmap of
    // a size the description's own first bytes choose.
    SkinFiles unseen;
    unseen.looked = false;
    SkinFiles files;
    files.bitmapName = "x.bmp";
    files.bitmapFound = size % 3 != 0;
    files.bitmapWidth = size > 1 ? data[0] * 4 : 240;
    files.bitmapHeight = size > 1 ? data[1] * 4 : 320;
    files.pimStripName = "pim.bmp";
    files.pimStripFound = size % 2 == 0;
    files.taskbarStripName = "taskbar.bmp";
    for (const SkinFiles* f : {&unseen, &files}) {
        const std::vector<SkinProblem> problems = CheckSkin(text, size, d, pieces, *f);
        for (const SkinProblem& problem : problems) {
            FUZZ_CHECK(problem.line >= 0 && problem.column >= 0 && !problem.message.empty());
            FUZZ_CHECK(!ProblemText("skin.txt", problem).empty());
        }
        FUZZ_CHECK(!DescribeSkin(d, *f).empty());
    }
    const std::vector<int> slots = ItemSlots(d);
    FUZZ_CHECK(slots.size() == static_cast<size_t>(d.itemCount));
    for (int slot : slots)
        FUZZ_CHECK(slot >= -1 && slot < 40);

    // The home screen reads a page's description over the previous page's
    // values: a second reading over the first must hold as well.
    std::vector<SkinPiece> again;
    ParseSkinText(text, size > 7 ? size - 7 : size, d, &again);
    FUZZ_CHECK(d.itemCount >= 0 && d.itemCount <= kMaxSkinItems);
    return 0;
}
