// The bitmap file check: whole bitmaps of every kind the device shows pass,
// damaged copies are refused with their fault, and the device layer's loader
// refuses those copies instead of reading past their end.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_file.h"
#include "device.h"
#include "shipped_bitmaps.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low 16 bits of v, low byte first as bitmap files store them; higher bits are dropped.
// The caller must make sure that at + 1 lies inside b, since nothing is checked here.
void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Low half first, so 0x00FF0000 ends up as the bytes 00 00 FF 00. Negative sizes are passed cast
// to uint32_t and keep their two's complement form.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A whole bitmap file: file header, a bitmap header of headerSize bytes, the
// colour masks after a 40-byte header with bit fields, the colour table, then
// the pixel rows (a pattern, so that a loaded bitmap is not all one colour).
struct Shape {
    // 7 pixels of 24 bits are 21 bytes, which a row pads to 24.
    int32_t width = 7;  // odd, so that rows are padded
    int32_t height = 5;
    uint16_t bitCount = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

// Builds the file from sizes worked out up front, so that the offsets in its headers agree with
// its length. The default Shape gives 54 bytes of headers and 5 rows of 24 bytes, 174 bytes in
// all; several damaged cases count on these numbers.
Bytes MakeBitmap(const Shape& s)
{
    const bool core = s.headerSize == 12;
    // Only a 40-byte header is followed by separate masks. The longer headers hold them inside, so
    // adding 12 bytes there would shift the pixels.
    const size_t masks = s.headerSize == 40 && s.compression == 3 ? 12 : 0;
    size_t colours = s.coloursUsed;
    // A 12-byte header has no field for the number of colours, so its table must be full: 256
    // entries at 8 bits, 2 at 1 bit. Behind the other headers a count of 0 means the same. Above 8
    // bits a table exists only if coloursUsed asks for one.
    if (s.bitCount <= 8 && (colours == 0 || core))
        colours = size_t{1} << s.bitCount;
    // Table entries take 3 bytes behind the old header and 4 behind the others. At 8 bits with 256
    // colours that puts the pixels at 14 + 12 + 768 = 794 or at 14 + 40 + 1024 = 1078.
    const size_t tableEnd = 14 + s.headerSize + masks + colours * (core ? 3 : 4);
    // Rounds the bits of a row up to whole 32-bit words: 7 pixels of 1 bit give (7 + 31) / 32 * 4
    // = 4 bytes.
    const size_t rowBytes = (static_cast<size_t>(s.width) * s.bitCount + 31) / 32 * 4;
    // A negative height means top-down rows and its magnitude is their number. Converting before
    // negating keeps the arithmetic unsigned, so -5 becomes 5 without signed overflow.
    const size_t rows = s.height < 0 ? -static_cast<size_t>(s.height) : static_cast<size_t>(s.height);
    // Header fields that are not set below stay zero.
    Bytes b(tableEnd + rowBytes * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(tableEnd));
    Put32(b, 14, s.headerSize);
    // The old header keeps width and height in 16 bits, so its planes and bit count sit at 22 and
    // 24 instead of 26 and 28. Changes made to such a file must use these offsets, not the
    // constants for the 40-byte header.
    if (core) {
        Put16(b, 18, static_cast<uint32_t>(s.width));
        Put16(b, 20, static_cast<uint32_t>(s.height));
        Put16(b, 22, 1);
        Put16(b, 24, s.bitCount);
    } else {
        Put32(b, 18, static_cast<uint32_t>(s.width));
        Put32(b, 22, static_cast<uint32_t>(s.height));
        Put16(b, 26, 1);
        Put16(b, 28, s.bitCount);
        Put32(b, 30, s.compression);
        Put32(b, 34, static_cast<uint32_t>(rowBytes * rows));
        Put32(b, 46, s.coloursUsed);
        if (s.compression == 3) {
            // Red, green and blue masks, 5-6-5 for 16 bits and 8-8-8 for 32:
            // after a 40-byte header, or in the longer header's own mask fields.
            const size_t at = 14 + 40;
            // The offset 54 serves both layouts: it is the first byte after a 40-byte header and
            // also the red mask field within a longer one.
            const bool sixteen = s.bitCount == 16;
            Put32(b, at, sixteen ? 0xF800 : 0xFF0000);
            Put32(b, at + 4, sixteen ? 0x07E0 : 0x00FF00);
            Put32(b, at + 8, sixteen ? 0x001F : 0x0000FF);
        }
    }
    // The products wrap at 256, which spreads the colours over the table. The fourth byte of a
    // 4-byte entry stays zero.
    for (size_t i = 0; i < colours; ++i) {
        const size_t at = 14 + s.headerSize + masks + i * (core ? 3 : 4);
        b[at] = static_cast<unsigned char>(i * 37);
        b[at + 1] = static_cast<unsigned char>(i * 91);
        b[at + 2] = static_cast<unsigned char>(255 - i);
    }
    // The value follows from the offset in the file, and the padding at the end of a row is filled
    // too.
    for (size_t i = tableEnd; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(i * 13);
    return b;
}

// Offsets of the fields of a 40-byte header in the file.
constexpr size_t kPixelOffsetAt = 10, kHeaderSizeAt = 14, kWidthAt = 18, kHeightAt = 22, kPlanesAt = 26,
                 kBitCountAt = 28, kCompressionAt = 30, kColoursUsedAt = 46;

// Passes the length twice, as the number of bytes at hand and as the size of the file, so the
// whole file counts as its head. OnlyTheHeadOfTheFileIsRead gives the two different values.
BitmapFault Check(const Bytes& b)
{
    return CheckBitmapFile(b.data(), b.size(), b.size());
}

// One damaged file with the exact fault expected for it. Where a file is wrong in several ways,
// the expected fault also fixes which check must come first.
struct Damage {
    std::string name;
    Bytes bytes;
    BitmapFault fault;
};

// Starts from a whole bitmap, so that the change alone accounts for the fault. The change may also
// resize or replace the bytes; the other header fields are not adjusted to it.
Damage Changed(const std::string& name, const Shape& shape, const std::function<void(Bytes&)>& change,
               BitmapFault fault)
{
    Bytes b = MakeBitmap(shape);
    change(b);
    return {name, b, fault};
}

Damage Field32(const std::string& name, const Shape& shape, size_t at, uint32_t value, BitmapFault fault)
{
    return Changed(name, shape, [=](Bytes& b) { Put32(b, at, value); }, fault);
}

Damage Field16(const std::string& name, const Shape& shape, size_t at, uint32_t value, BitmapFault fault)
{
    return Changed(name, shape, [=](Bytes& b) { Put16(b, at, value); }, fault);
}

// The width stays 7 and coloursUsed stays 0; callers that need other values set them on the
// result.
Shape Of(uint16_t bitCount, uint32_t headerSize = 40, uint32_t compression = 0, int32_t height = 5)
{
    Shape s;
    s.bitCount = bitCount;
    s.headerSize = headerSize;
    s.compression = compression;
    s.height = height;
    return s;
}

// Whole bitmaps: every depth, both header generations, bit fields, top-down rows.
std::vector<std::pair<std::string, Shape>> WholeBitmaps()
{
    // 16 entries instead of 256: the table takes 64 bytes and the pixels begin at 118.
    Shape small16 = Of(8);
    small16.coloursUsed = 16;
    // A row is 480 * 3 = 1440 bytes and needs no padding; the file has 54 + 1440 * 314 = 452214
    // bytes.
    Shape wide;
    wide.width = 480;
    wide.height = 314;
    Shape palette24 = Of(24);
    palette24.coloursUsed = 4;
    return {
        {"24 bits", Of(24)},
        {"24 bits, 480 x 314 as the shipped skins", wide},
        {"32 bits", Of(32)},
        {"16 bits", Of(16)},
        {"8 bits, 256 colours", Of(8)},
        {"8 bits, 16 colours used", small16},
        {"4 bits", Of(4)},
        {"1 bit", Of(1)},
        {"24 bits with an optional colour table", palette24},
        {"old header, 24 bits", Of(24, 12)},
        {"old header, 8 bits", Of(8, 12)},
        {"old header, 1 bit", Of(1, 12)},
        {"bit fields 16 bits", Of(16, 40, 3)},
        {"bit fields 32 bits", Of(32, 40, 3)},
        {"version 4 header", Of(24, 108)},
        {"version 5 header", Of(24, 124)},
        {"version 5 header, bit fields", Of(32, 124, 3)},
        {"top-down 24 bits", Of(24, 40, 0, -5)},
        {"top-down 8 bits", Of(8, 40, 0, -5)},
        {"top-down bit fields", Of(16, 40, 3, -5)},
    };
}

// Both the check in memory and the loader tests on files run through this list, so a case added
// here is tried in both.
std::vector<Damage> DamagedCopies()
{
    std::vector<Damage> cases;
    const Shape plain = Of(24);
    const Shape indexed = Of(8);
    const Shape fields = Of(16, 40, 3);

    // Cut short anywhere: inside the headers, the colour table, the masks, the pixels.
    for (const auto& [name, shape] : std::vector<std::pair<std::string, Shape>>{
             {"24 bits", plain}, {"8 bits", indexed}, {"bit fields", fields}, {"old header 8 bits", Of(8, 12)},
             {"version 5", Of(24, 124)}}) {
        const Bytes whole = MakeBitmap(shape);
        // Two bytes of the offset are enough, because the largest one among these shapes is 1078.
        const size_t pixels = static_cast<size_t>(whole[kPixelOffsetAt]) | whole[kPixelOffsetAt + 1] << 8;
        // Stops one byte before the full length, which would be a whole bitmap again.
        for (size_t length = 0; length < whole.size(); ++length) {
            // The limits follow the order of the parts. Below 18 bytes the header's own size field
            // is incomplete. With 8 bits, lengths 18 to 53 cut the header, 54 to 1077 the colour
            // table and 1078 to 1117 the pixels. Masks count as header, so the bit fields shape is
            // HeaderCut up to 65 bytes. Where the pixels follow the header directly, PaletteCut
            // does not occur.
            BitmapFault fault = BitmapFault::PixelsCut;
            if (length < 18)
                fault = BitmapFault::TooShort;
            else if (length < 14 + shape.headerSize + (shape.compression == 3 && shape.headerSize == 40 ? 12 : 0))
                fault = BitmapFault::HeaderCut;
            else if (length < pixels)
                fault = BitmapFault::PaletteCut;
            cases.push_back({name + " cut to " + std::to_string(length) + " bytes",
                             Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), fault});
        }
    }
    // The 480 x 314 skin cut at a few places inside its rows, from 54 bytes on.
    {
        Shape wide;
        wide.width = 480;
        wide.height = 314;
        const Bytes whole = MakeBitmap(wide);
        // 54 leaves no pixel byte and 55 a single one; 1494 is 54 + 1440, exactly one row; the
        // length less 1440 lacks one row, and the last lacks one byte.
        for (size_t length : {size_t{54}, size_t{55}, size_t{1494}, whole.size() / 2, whole.size() - 1440,
                              whole.size() - 1})
            cases.push_back({"480 x 314 cut to " + std::to_string(length) + " bytes",
                             Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), BitmapFault::PixelsCut});
    }

    const uint32_t size24 = static_cast<uint32_t>(MakeBitmap(plain).size());
    // The file has 174 bytes. An offset of 175 lies outside it, while 174 in the next case is
    // still a valid position with no room for rows, hence the different fault.
    cases.push_back(Field32("pixels one byte past the end", plain, kPixelOffsetAt, size24 + 1, BitmapFault::PixelOffset));
    cases.push_back(Field32("pixels at the very end", plain, kPixelOffsetAt, size24, BitmapFault::PixelsCut));
    // 62 + 120 bytes of rows is 182, 8 more than the file has.
    cases.push_back(Field32("pixels 8 bytes late", plain, kPixelOffsetAt, 54 + 8, BitmapFault::PixelsCut));
    cases.push_back(Field32("pixel offset 0", plain, kPixelOffsetAt, 0, BitmapFault::PixelOffset));
    cases.push_back(Field32("pixels inside the header", plain, kPixelOffsetAt, 30, BitmapFault::PixelOffset));
    // The table ends at 1078, so 154 points into it; for the masks below, 58 lies before their end
    // at 66.
    cases.push_back(Field32("pixels inside the colour table", indexed, kPixelOffsetAt, 54 + 100,
                            BitmapFault::PixelOffset));
    cases.push_back(Field32("pixels inside the masks", fields, kPixelOffsetAt, 54 + 4, BitmapFault::PixelOffset));
    cases.push_back(Field32("pixel offset that wraps in 32 bits", plain, kPixelOffsetAt, 0xFFFFFF00u,
                            BitmapFault::PixelOffset));

    for (uint32_t bits : {0u, 2u, 3u, 7u, 12u, 15u, 48u, 64u, 0xFFFFu})
        cases.push_back(Field16(std::to_string(bits) + " bits per pixel", plain, kBitCountAt, bits,
                                BitmapFault::BitDepth));
    // 16 and 32 bits pass behind a 40-byte header but not behind the old one. Its bit count is at
    // offset 24, so kBitCountAt does not fit here.
    cases.push_back(Changed("old header with 16 bits", Of(24, 12), [](Bytes& b) { Put16(b, 24, 16); },
                            BitmapFault::BitDepth));
    cases.push_back(Changed("old header with 32 bits", Of(24, 12), [](Bytes& b) { Put16(b, 24, 32); },
                            BitmapFault::BitDepth));
    // 24 and 8 bits are sound depths on their own, but not together with bit fields. The fault
    // must name the depth, not the compression.
    cases.push_back(Field16("bit fields with 24 bits", fields, kBitCountAt, 24, BitmapFault::BitDepth));
    cases.push_back(Field16("bit fields with 8 bits", fields, kBitCountAt, 8, BitmapFault::BitDepth));

    // The sizes 12, 40, 108 and 124 pass in WholeBitmaps; several values here are their direct
    // neighbours. The largest one would also run past the end of the file, so an unknown size must
    // be reported before a cut header.
    for (uint32_t header : {0u, 4u, 11u, 13u, 39u, 41u, 64u, 100u, 125u, 0xFFFFFFFFu})
        cases.push_back(Field32("header of " + std::to_string(header) + " bytes", plain, kHeaderSizeAt, header,
                                BitmapFault::HeaderSize));
    cases.push_back(Changed("version 5 header in a short file", Of(24, 124),
                            [](Bytes& b) { b.resize(100); }, BitmapFault::HeaderCut));

    // Unlike the height, the width has no meaning when negative.
    for (int32_t width : {0, -1, -7, INT_MIN})
        cases.push_back(Field32("width " + std::to_string(width), plain, kWidthAt, static_cast<uint32_t>(width),
                                BitmapFault::Width));
    cases.push_back(Field32("height 0", plain, kHeightAt, 0, BitmapFault::Height));
    cases.push_back(Changed("old header width 0", Of(24, 12), [](Bytes& b) { Put16(b, 18, 0); }, BitmapFault::Width));
    cases.push_back(Changed("old header height 0", Of(24, 12), [](Bytes& b) { Put16(b, 20, 0); },
                            BitmapFault::Height));
    // 32768 is refused as too large, while 32767 gets past this limit in a case further down.
    for (int32_t width : {32768, 0x10000, 0x8000001, INT_MAX})
        cases.push_back(Field32("width " + std::to_string(width), plain, kWidthAt, static_cast<uint32_t>(width),
                                BitmapFault::TooLarge));
    // The limit holds for the magnitude, so -32768 is refused like 32768. INT_MIN has no positive
    // int counterpart, so plain negation would overflow on it.
    for (int32_t height : {32768, -32768, 0x10000, INT_MAX, INT_MIN})
        cases.push_back(Field32("height " + std::to_string(height), plain, kHeightAt, static_cast<uint32_t>(height),
                                BitmapFault::TooLarge));
    // Sizes whose product wraps to a small number in 32 bits.
    cases.push_back(Changed("65536 x 65536 x 32 bits", Of(32), [](Bytes& b) {
        // Rows of 262144 bytes times 65536 make 2^34 bytes, which is 0 in 32 bits and would seem
        // to fit into the small file.
        Put32(b, kWidthAt, 0x10000);
        Put32(b, kHeightAt, 0x10000);
    }, BitmapFault::TooLarge));
    cases.push_back(Changed("32767 x 32767 x 32 bits in a small file", Of(32), [](Bytes& b) {
        // Both sizes are at the largest accepted value: 131068 * 32767 = 4294705156 bytes, just
        // below 2^32 but far above what a signed 32-bit number holds. The missing pixels are the
        // fault here, not the size.
        Put32(b, kWidthAt, 32767);
        Put32(b, kHeightAt, 32767);
    }, BitmapFault::PixelsCut));
    // A row grows from 24 to 44 bytes, so five rows need 220 bytes where 120 are present.
    cases.push_back(Changed("a width that doubles the rows", plain, [](Bytes& b) { Put32(b, kWidthAt, 14); },
                            BitmapFault::PixelsCut));
    cases.push_back(Changed("a height one row more", plain, [](Bytes& b) { Put32(b, kHeightAt, 6); },
                            BitmapFault::PixelsCut));
    // Six top-down rows need 144 bytes, just as six bottom-up ones do; the sign must not hide the
    // shortage.
    cases.push_back(Changed("top-down one row more", Of(24, 40, 0, -5),
                            [](Bytes& b) { Put32(b, kHeightAt, static_cast<uint32_t>(-6)); },
                            BitmapFault::PixelsCut));

    for (uint32_t planes : {0u, 2u, 0xFFFFu})
        cases.push_back(Field16(std::to_string(planes) + " planes", plain, kPlanesAt, planes, BitmapFault::Planes));
    // 1 is run-length coding for 8 bits, so it suits this depth and is still refused. 3 is left
    // out because bit fields are accepted with 16 and 32 bits.
    for (uint32_t compression : {1u, 2u, 4u, 5u, 6u, 11u, 0x12345u})
        cases.push_back(Field32("compression " + std::to_string(compression), indexed, kCompressionAt, compression,
                                BitmapFault::Compression));

    // A table may not have more entries than the depth can address: 256 at 8 bits, 16 at 4 and 2
    // at 1. At 24 bits, where the table is optional, 257 is refused as well.
    cases.push_back(Field32("257 colours at 8 bits", indexed, kColoursUsedAt, 257, BitmapFault::Palette));
    cases.push_back(Changed("17 colours at 4 bits", Of(4), [](Bytes& b) { Put32(b, kColoursUsedAt, 17); },
                            BitmapFault::Palette));
    cases.push_back(Changed("3 colours at 1 bit", Of(1), [](Bytes& b) { Put32(b, kColoursUsedAt, 3); },
                            BitmapFault::Palette));
    cases.push_back(Field32("257 colours at 24 bits", plain, kColoursUsedAt, 257, BitmapFault::Palette));
    // 0x40000000 entries of 4 bytes are 2^32 bytes, which is 0 in 32 bits, so the count has to be
    // judged before it is multiplied.
    cases.push_back(Field32("colour count that wraps in 32 bits", plain, kColoursUsedAt, 0x40000000u,
                            BitmapFault::Palette));
    // 200 entries are an acceptable count, but the table would end at 54 + 800 = 854 in a file of
    // 174 bytes. The pixel offset then lies inside the table too, so the cut table must be
    // reported first.
    cases.push_back(Field32("a colour table longer than the file", plain, kColoursUsedAt, 200,
                            BitmapFault::PaletteCut));

    cases.push_back(Changed("\"MB\"", plain, [](Bytes& b) { std::swap(b[0], b[1]); }, BitmapFault::NotABitmap));
    // Header size, planes and width are zero as well, so this also requires that the signature is
    // judged before them.
    cases.push_back(Changed("all zero", plain, [](Bytes& b) { std::fill(b.begin(), b.end(), 0); },
                            BitmapFault::NotABitmap));
    cases.push_back(Changed("a text file", plain, [](Bytes& b) {
        const char text[] = "255,255,255\r\n000,000,000\r\n192,192,192\r\n";
        // Leaves out the terminating zero. The 39 bytes are enough to get past TooShort but fewer
        // than a 40-byte header needs, and the signature must still decide.
        b.assign(text, text + sizeof(text) - 1);
    }, BitmapFault::NotABitmap));
    return cases;
}

TEST(BitmapFile, WholeBitmapsPass)
{
    for (const auto& [name, shape] : WholeBitmaps()) {
        SCOPED_TRACE(name);
        Bytes b = MakeBitmap(shape);
        EXPECT_EQ(Check(b), BitmapFault::None);
        // Bytes after the last row and a gap before the pixels are allowed.
        Bytes longer = b;
        // The size stored at offset 2 keeps its old value, so a difference between it and the real
        // length must not count as a fault.
        longer.resize(b.size() + 10, 0x55);
        EXPECT_EQ(Check(longer), BitmapFault::None);
    }
    Bytes gap = MakeBitmap(Of(24));
    // Puts 6 bytes between the header and the rows; the pixel offset has to move from 54 to 60
    // with them.
    gap.insert(gap.begin() + 54, 6, 0);
    Put32(gap, kPixelOffsetAt, 60);
    EXPECT_EQ(Check(gap), BitmapFault::None);
}

TEST(BitmapFile, DamagedCopiesAreRefusedWithTheirFault)
{
    for (const Damage& d : DamagedCopies()) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(Check(d.bytes), d.fault) << BitmapFaultText(Check(d.bytes));
    }
}

TEST(BitmapFile, OnlyTheHeadOfTheFileIsRead)
{
    // The file's first kBitmapHeadBytes and its size decide.
    Shape wide;
    wide.width = 480;
    wide.height = 314;
    const Bytes whole = MakeBitmap(wide);
    EXPECT_EQ(CheckBitmapFile(whole.data(), kBitmapHeadBytes, whole.size()), BitmapFault::None);
    // The head is the same as in the line before; one byte less in the stated file size is enough
    // to cut the last row.
    EXPECT_EQ(CheckBitmapFile(whole.data(), kBitmapHeadBytes, whole.size() - 1), BitmapFault::PixelsCut);
    // A head that stops inside the bitmap header cannot vouch for it.
    EXPECT_EQ(CheckBitmapFile(whole.data(), 30, whole.size()), BitmapFault::HeaderCut);
    // With no bytes at hand the length must decide before the pointer is used.
    EXPECT_EQ(CheckBitmapFile(nullptr, 0, whole.size()), BitmapFault::TooShort);
}

TEST(BitmapFile, EveryFaultHasItsOwnText)
{
    std::vector<std::string> texts;
    // The list is kept by hand: a fault added to BitmapFault is not covered until it is named
    // here.
    for (BitmapFault fault : {BitmapFault::None, BitmapFault::Unreadable, BitmapFault::TooShort,
                              BitmapFault::NotABitmap, BitmapFault::HeaderSize, BitmapFault::HeaderCut,
                              BitmapFault::Planes, BitmapFault::Width, BitmapFault::Height, BitmapFault::TooLarge,
                              BitmapFault::BitDepth, BitmapFault::Compression, BitmapFault::Palette,
                              BitmapFault::PaletteCut, BitmapFault::PixelOffset, BitmapFault::PixelsCut}) {
        std::string text = BitmapFaultText(fault);
        EXPECT_FALSE(text.empty());
        // Compares with the texts gathered so far, which covers each pair once.
        for (const std::string& other : texts)
            EXPECT_NE(text, other);
        texts.push_back(text);
    }
}

// The device layer's loader on files of the device.
class BitmapLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The results of these two calls are ignored, because the folders may be left from an
        // earlier run. The last folder must be new; process id and tick count in its name keep
        // runs apart.
        CreateDirectoryW(L"\\Nand Disk", nullptr);
        CreateDirectoryW(L"\\Nand Disk\\velk-tests", nullptr);
        wchar_t name[64];
        // The name ends in a backslash, so file names are appended to it directly.
        swprintf(name, 64, L"\\Nand Disk\\velk-tests\\bitmaps-%lu-%lu\\", GetCurrentProcessId(), GetTickCount());
        folder_ = name;
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override
    {
        // The file has to go first, since RemoveDirectoryW removes only an empty folder. A test
        // that wrote nothing leaves file_ empty, and the failed delete is ignored. The two parent
        // folders stay.
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // Reuses one file name: CREATE_ALWAYS empties the previous copy, so a shorter one keeps no old
    // bytes at its end. The returned reference is to file_ and follows the next call.
    const std::wstring& Write(const Bytes& bytes)
    {
        file_ = folder_ + L"copy.bmp";
        HANDLE file = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        // The copies cut to 0 bytes come here too. They skip the write, leaving an empty file and
        // put at 0, which still matches the size below.
        if (!bytes.empty())
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        // The file was opened without sharing, so it must be closed before the loader can open it.
        CloseHandle(file);
        EXPECT_EQ(put, bytes.size());
        return file_;
    }
    std::wstring folder_;
    std::wstring file_;
};

TEST_F(BitmapLoading, WholeBitmapsLoadWithTheirSize)
{
    for (const auto& [name, shape] : WholeBitmaps()) {
        SCOPED_TRACE(name);
        const std::wstring& path = Write(MakeBitmap(shape));
        EXPECT_EQ(DeviceCheckBitmapFile(path.c_str()), BitmapFault::None);
        HBITMAP loaded = DeviceLoadDIBitmap(path.c_str());
        // Stops the test here, because the lines below need a valid handle.
        ASSERT_NE(loaded, nullptr);
        BITMAP info = {};
        GetObjectW(loaded, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, shape.width);
        // A loaded bitmap reports a positive height, also when its file stores the rows top-down
        // with a negative one.
        EXPECT_EQ(info.bmHeight, shape.height < 0 ? -shape.height : shape.height);
        DeleteObject(loaded);
    }
}

TEST_F(BitmapLoading, DamagedCopiesAreNotHandedToTheLoader)
{
    // Unchecked, many of these make the system's loader read past the file's
    // end, which ends the program.
    for (const Damage& d : DamagedCopies()) {
        SCOPED_TRACE(d.name);
        const std::wstring& path = Write(d.bytes);
        // The fault must be the same as for the bytes in memory. An empty file is therefore
        // TooShort, not Unreadable, which is kept for files that cannot be read.
        EXPECT_EQ(DeviceCheckBitmapFile(path.c_str()), d.fault);
        HBITMAP loaded = DeviceLoadDIBitmap(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        // Reached with a handle only when the expectation above has failed; frees the bitmap so
        // that the remaining cases do not pile up handles.
        if (loaded)
            DeleteObject(loaded);
    }
}

TEST_F(BitmapLoading, AMissingFileIsUnreadable)
{
    // SetUp has made the folder, so it is the file alone that is missing.
    const std::wstring missing = folder_ + L"none.bmp";
    EXPECT_EQ(DeviceCheckBitmapFile(missing.c_str()), BitmapFault::Unreadable);
    EXPECT_EQ(DeviceLoadDIBitmap(missing.c_str()), nullptr);
}

// Every bitmap the device ships with (skins and icon strips, as installed on
// the test device) is a whole one.
TEST(ShippedBitmaps, AllPassTheCheck)
{
    for (const wchar_t* path : kShippedBitmaps) {
        char name[MAX_PATH];
        // The trace needs narrow text. The length -1 makes the conversion include the terminating
        // zero.
        WideCharToMultiByte(CP_UTF8, 0, path, -1, name, sizeof(name), nullptr, nullptr);
        SCOPED_TRACE(name);
        // Tells a bitmap that is not installed from a damaged one, and ends the test at the first
        // such path.
        ASSERT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << "not installed on the test device";
        const BitmapFault fault = DeviceCheckBitmapFile(path);
        EXPECT_EQ(fault, BitmapFault::None) << BitmapFaultText(fault);
    }
}

}  // namespace
