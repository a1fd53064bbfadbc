// Whether a .bmp file may be handed to the system's bitmap loader.
//
// The loader trusts a file's headers: it reads the colour table and the pixel
// rows where the headers say they are, however short the file is. A skin
// bitmap cut short or with a damaged header would so make it read past the end
// of the file. The check below looks at the headers and the file's size alone
// (plain bytes, no window code) and accepts only bitmaps whose size follows
// from their headers, uncompressed or with bit fields, and whose headers,
// colour table and every pixel row lie inside the file.
#pragma once
#include <cstddef>
#include <cstdint>

enum class BitmapFault {
    None,
    Unreadable,   // the file cannot be opened or read (found by the caller, not by the check)
    TooShort,     // shorter than the file header and the size of the bitmap header
    NotABitmap,   // does not begin with "BM"
    HeaderSize,   // a bitmap header of no known size
    HeaderCut,    // the file ends inside the bitmap header or its colour masks
    Planes,       // a plane count other than 1
    Width,        // a width of zero or below
    Height,       // a height of zero
    TooLarge,     // a side longer than kMaxBitmapSide pixels
    BitDepth,     // bits per pixel the format does not have, or not with its compression
    Compression,  // compressed pixels (run-length, JPEG, PNG ...), whose size no header vouches for
    Palette,      // more colours in the table than the depth can use
    PaletteCut,   // the colour table runs past the end of the file
    PixelOffset,  // the pixels start inside the headers or past the end of the file
    PixelsCut,    // the file ends before the last pixel row
};

// Bytes at the start of the file that the check reads: the file header and the
// largest bitmap header. A shorter file is checked with what it has.
constexpr size_t kBitmapHeadBytes = 14 + 124;

// The longest side accepted, far beyond any skin; it also keeps every size
// computed from a header well inside 64 bits.
constexpr int32_t kMaxBitmapSide = 32767;

// Checks a bitmap file from its first headBytes bytes (at least
// min(kBitmapHeadBytes, fileBytes) of them, or the whole file) and its size.
BitmapFault CheckBitmapFile(const unsigned char* head, size_t headBytes, uint64_t fileBytes);

// A short English sentence for a fault ("the file ends before its last pixel row").
const char* BitmapFaultText(BitmapFault fault);
