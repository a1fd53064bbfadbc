/*
 * Decodes a bitmap's headers from raw bytes and tests them in a fixed order; the first test that
 * fails decides the fault. The order matters, since later steps rely on fields and ranges that
 * earlier ones have settled. An end offset grows from the headers through the masks to the colour
 * table and is held against the file's size, and the pixel rows are measured last. The result can
 * then be turned into a sentence for display. No state is kept between calls.
 */
#include "bitmap_file.h"

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;  // the old header: 16-bit sides, no compression
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0;   // BI_RGB
constexpr uint32_t kBitFields = 3;      // BI_BITFIELDS
constexpr uint64_t kBitFieldMasksBytes = 12;  // three masks after a 40-byte header
constexpr uint32_t kMostTableColours = 256;

uint32_t Read16(const unsigned char* p)
{
    // Joined low byte first, one byte at a time, so p needs no alignment: 0x36 0x04 gives 0x0436,
    // or 1078.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Read32(const unsigned char* p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

bool IsKnownHeaderSize(uint32_t size)
{
    switch (size) {
    case kCoreHeaderBytes:
    case kInfoHeaderBytes:
    case 52:   // with the colour masks
    case 56:   // with the alpha mask too
    case 108:  // version 4
    case 124:  // version 5
        return true;
    default:
        return false;
    }
}

bool IsDepthOf(uint32_t bitCount, bool core, uint32_t compression)
{
    // Bit fields go with 16 or 32 bits only. An old header never gets here with them, as its
    // compression stays kUncompressed.
    if (compression == kBitFields)
        return bitCount == 16 || bitCount == 32;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        return true;
    case 16:
    case 32:
        return !core;
    default:
        return false;
    }
}

}  // namespace

BitmapFault CheckBitmapFile(const unsigned char* head, size_t headBytes, uint64_t fileBytes)
{
    // The buffer may be larger than the file, so the smaller count limits what may be read.
    const uint64_t have = headBytes < fileBytes ? headBytes : fileBytes;
    if (!head || have < kFileHeaderBytes + 4)
        return BitmapFault::TooShort;
    if (head[0] != 'B' || head[1] != 'M')
        return BitmapFault::NotABitmap;
    const uint32_t pixelOffset = Read32(head + 10);
    const uint32_t headerSize = Read32(head + 14);
    if (!IsKnownHeaderSize(headerSize))
        return BitmapFault::HeaderSize;
    // From here on the whole header is in the buffer, so the fixed offsets below need no checks of
    // their own; the last field read ends at byte 36 of at least 40.
    if (have < kFileHeaderBytes + headerSize)
        return BitmapFault::HeaderCut;

    const unsigned char* header = head + kFileHeaderBytes;
    const bool core = headerSize == kCoreHeaderBytes;
    // Kept in 64 bits so that negating the lowest 32-bit height, -2147483648, does not overflow.
    int64_t width, height;
    uint32_t planes, bitCount, compression = kUncompressed, coloursUsed = 0;
    // The old header's sides are unsigned, so its rows cannot be top down. It has no colour count
    // either: coloursUsed stays 0, which means a full table below.
    if (core) {
        width = Read16(header + 4);
        height = Read16(header + 6);
        planes = Read16(header + 8);
        bitCount = Read16(header + 10);
    } else {
        width = static_cast<int32_t>(Read32(header + 4));
        height = static_cast<int32_t>(Read32(header + 8));
        planes = Read16(header + 12);
        bitCount = Read16(header + 14);
        compression = Read32(header + 16);
        coloursUsed = Read32(header + 32);
    }
    if (planes != 1)
        return BitmapFault::Planes;
    if (width <= 0)
        return BitmapFault::Width;
    if (height == 0)
        return BitmapFault::Height;
    // A negative height stands for rows stored from the top down.
    const int64_t rows = height < 0 ? -height : height;
    if (width > kMaxBitmapSide || rows > kMaxBitmapSide)
        return BitmapFault::TooLarge;
    if (compression != kUncompressed && compression != kBitFields)
        return BitmapFault::Compression;
    // Needs the compression settled first: 24 bits pass uncompressed but not with bit fields.
    if (!IsDepthOf(bitCount, core, compression))
        return BitmapFault::BitDepth;

    // Only the 40-byte header has its masks behind it, ending at 14 + 40 + 12 = 66; the larger
    // ones count them in their own size.
    const uint64_t masks = headerSize == kInfoHeaderBytes && compression == kBitFields ? kBitFieldMasksBytes : 0;
    const uint64_t headersEnd = kFileHeaderBytes + headerSize + masks;
    if (headersEnd > fileBytes)
        return BitmapFault::HeaderCut;

    uint64_t colours = coloursUsed;
    // Up to 8 bits, a count of 0 means every colour of the depth, 16 for 4 bits. Above that the
    // table is optional and 0 means none.
    if (bitCount <= 8) {
        const uint64_t most = uint64_t{1} << bitCount;
        if (colours > most)
            return BitmapFault::Palette;
        if (colours == 0)
            colours = most;
    } else if (colours > kMostTableColours) {
        return BitmapFault::Palette;
    }
    // Old tables take 3 bytes a colour, others 4: a full 8-bit table ends at 14 + 40 + 256 * 4 =
    // 1078.
    const uint64_t tableEnd = headersEnd + colours * (core ? 3 : 4);
    if (tableEnd > fileBytes)
        return BitmapFault::PaletteCut;
    // A gap between table and pixels is accepted. The upper limit keeps the subtraction below from
    // wrapping.
    if (pixelOffset < tableEnd || pixelOffset > fileBytes)
        return BitmapFault::PixelOffset;

    // Rows are padded to whole 32-bit words.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    // Three pixels of 24 bits are 72 bits, padded to 12 bytes a row. Bytes left over after the
    // last row are no fault.
    if (rowBytes * static_cast<uint64_t>(rows) > fileBytes - pixelOffset)
        return BitmapFault::PixelsCut;
    return BitmapFault::None;
}

const char* BitmapFaultText(BitmapFault fault)
{
    switch (fault) {
    case BitmapFault::None:
        return "a whole bitmap";
    case BitmapFault::Unreadable:
        return "the file cannot be read";
    case BitmapFault::TooShort:
        return "the file is too short to hold a bitmap's headers";
    case BitmapFault::NotABitmap:
        return "the file does not begin as a bitmap (\"BM\")";
    case BitmapFault::HeaderSize:
        return "the bitmap header has no known size";
    case BitmapFault::HeaderCut:
        return "the file ends inside the bitmap header";
    case BitmapFault::Planes:
        return "the bitmap header names a plane count other than 1";
    case BitmapFault::Width:
        return "the bitmap's width is zero or negative";
    case BitmapFault::Height:
        return "the bitmap's height is zero";
    case BitmapFault::TooLarge:
        static_assert(kMaxBitmapSide == 32767, "the text names the longest side");
        return "the bitmap's width or height is larger than 32767 pixels";
    case BitmapFault::BitDepth:
        return "the bitmap's bits per pixel are none the format has";
    case BitmapFault::Compression:
        return "the bitmap is compressed; only uncompressed bitmaps are shown";
    case BitmapFault::Palette:
        return "the colour table holds more colours than the bitmap's depth uses";
    case BitmapFault::PaletteCut:
        return "the colour table runs past the end of the file";
    case BitmapFault::PixelOffset:
        return "the pixels would start inside the headers or past the end of the file";
    case BitmapFault::PixelsCut:
        return "the file ends before the bitmap's last pixel row";
    }
    // Reached only by a value outside the enumeration, as each named fault returns above.
    return "the bitmap is damaged";
}
