/*
 * Gives GDI code a drawing surface whose pixels the process can read as plain memory. The
 * constructor creates the DC and the bitmap and keeps the object that was selected before, which
 * the destructor needs. Fill draws through GDI, while Bounds, Count and Columns read through At.
 * Areas given to Bounds and Count must lie within the bitmap.
 */
#include "canvas.h"

#include <algorithm>

namespace velktest {

Canvas::Canvas(int width, int height) : width_(width), height_(height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so that row y starts at bits_[y * width_].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
}

Canvas::Canvas(int width, int height, COLORREF background) : Canvas(width, height)
{
    Fill(RECT{0, 0, width, height}, background);
}

Canvas::~Canvas()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
    // first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

COLORREF Canvas::At(int x, int y) const
{
    // GDI batches drawing calls; without the flush the bits could be read before pending drawing
    // has reached them.
    GdiFlush();
    const uint32_t p = bits_[y * width_ + x];
    // The pixel holds red in the high byte and COLORREF in the low one: 0x112233 becomes RGB(0x11,
    // 0x22, 0x33).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void Canvas::Fill(const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
}

RECT Canvas::Bounds(COLORREF colour, RECT area) const
{
    // Starts inside out, so that the first match sets all four edges. Right and bottom are
    // exclusive: a lone pixel at (3, 5) gives {3, 5, 4, 6}.
    RECT box = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == colour) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.left >= box.right)
        return RECT{};
    return box;
}

int Canvas::Count(COLORREF colour, RECT area) const
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += At(x, y) == colour;
    return n;
}

std::pair<int, int> Canvas::Columns(bool (*match)(COLORREF)) const
{
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y)
            if (match(At(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

}  // namespace velktest
