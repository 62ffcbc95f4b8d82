// The form's drawing surface kept in memory, one 0x00RRGGBB pixel per 32 bits (the XRGB8888
// of wl_shm): pen lines and ellipses, copied or exclusive-or'ed, with the same pixels as the
// X11 canvas draws. What each figure touched is kept as damage, for the window to copy out.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics.h"

struct PixelRect {
    int x, y, width, height;
};

class PixelCanvas : public DrawingSurface {
public:
    PixelCanvas(int width, int height, TColor background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const std::uint32_t* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }

    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override;
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override;

    // A rectangle of one colour.
    void Fill(TColor color, int x, int y, int width, int height);
    // A colour laid over a pixel with a coverage of 0..255 (a glyph's), as the X server's
    // compositing lays Xft's glyphs; Touched says where, once a figure of these is done.
    void Blend(int x, int y, std::uint32_t pixel, unsigned coverage);
    void Touched(int left, int top, int right, int bottom) { Damage(left, top, right, bottom); }

    // The rectangles drawn on since the last call, within the picture.
    std::vector<PixelRect> TakeDamage();
    bool Damaged() const { return !damage_.empty(); }

private:
    void Put(int x, int y, std::uint32_t pixel, TPenMode mode);
    void Damage(int left, int top, int right, int bottom);

    int width_, height_;
    std::vector<std::uint32_t> pixels_;
    std::vector<PixelRect> damage_;
};

// A colour as a pixel of the canvas.
constexpr std::uint32_t PixelOf(TColor color) { return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF); }
