// A picture in memory for the tests to draw into and read back pixel by pixel:
// a 32-bit top-down bitmap selected into a memory DC, whose pixels are read
// directly.
#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>

namespace velktest {

class Canvas {
public:
    // All black.
    Canvas(int width, int height);
    // Filled with one colour.
    Canvas(int width, int height, COLORREF background);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    COLORREF At(int x, int y) const;
    void Fill(const RECT& r, COLORREF colour);
    // The bounding box of the pixels of one colour inside area; empty when none.
    RECT Bounds(COLORREF colour, RECT area) const;
    // How many pixels inside area have the colour.
    int Count(COLORREF colour, RECT area) const;
    // The columns holding pixels that match, from the first to the last (-1
    // when none).
    std::pair<int, int> Columns(bool (*match)(COLORREF)) const;

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace velktest
