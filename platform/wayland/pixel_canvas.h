// The form's drawing surface kept in memory, one opaque 0xFFRRGGBB pixel per 32 bits (as the
// window's buffers take them, so that they are copied there as they are), at a scale:
// pen lines and ellipses in the layout's units, copied or exclusive-or'ed, with the same pixels
// as the X11 canvas draws, and the controls' fills and text in pixels. What each figure touched
// is kept as damage, for the window to copy out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics.h"
#include "surface_scale.h"

using PixelRect = PixelBox;

// More rectangles than this, drawn on or to be copied, become the one box around them: what is
// kept while the compositor shows nothing (a hidden window) stays small.
constexpr std::size_t kMostRects = 64;

// The box around rectangles, of which there is at least one.
PixelRect Bounds(const std::vector<PixelRect>& rects);

class PixelCanvas : public DrawingSurface {
public:
    // A picture of width × height units, of the background colour.
    PixelCanvas(int width, int height, TColor background, SurfaceScale scale = {});
    // The picture of another canvas at a new scale: each unit the colour its old block starts
    // with, so that lines and ellipses, which are blocks of their units, are the same figures.
    PixelCanvas(const PixelCanvas& other, SurfaceScale scale);

    // Where the layout's units lie on the picture.
    const ScaledArea& Area() const { return area_; }
    // The picture's size in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour at (x, y), as PixelOf gives it.
    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF; }
    const std::uint32_t* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }

    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override;
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override;

    // The controls' rectangles in pixels, which lines and ellipses leave alone as child windows
    // make the X server leave them; fills and text are not kept out of them.
    void ExcludeFromFigures(const std::vector<PixelRect>& rects);

    // The rest is in pixels.
    // Limits fills and text to a rectangle, or with none to the whole picture again.
    void SetClip(std::optional<PixelRect> clip);
    // A rectangle of one colour.
    void Fill(TColor color, int x, int y, int width, int height);
    // Moves the pixels of a rectangle `distance` rows up within it; its bottom rows keep theirs.
    // False, moving nothing, when the rectangle is not wholly within the clip.
    bool ScrollUp(const PixelRect& area, int distance);
    // A colour laid over a row of count pixels from (x, y) through their coverages of 0..255 (a
    // glyph's), as the X server's compositing lays Xft's glyphs.
    void Blend(int x, int y, const unsigned char* coverage, int count, std::uint32_t pixel);
    // A block of width × height pixels, row by row, laid as they are with its top left corner at
    // (x, y): a glyph blended before on the colour that PlainPixel says is under it.
    void Copy(int x, int y, const std::uint32_t* pixels, int width, int height);
    // Once a figure of blended or copied rows is done, where it is: damage, and no longer plain.
    void Touched(int left, int top, int right, int bottom);
    // The pixel that every pixel of the box holds, where the canvas knows it: the box lies
    // within the last fills and nothing has been drawn there since.
    std::optional<std::uint32_t> PlainPixel(int left, int top, int right, int bottom) const;

    // The rectangles drawn on since the last call, within the picture; kMostRects at most.
    std::vector<PixelRect> TakeDamage();
    const std::vector<PixelRect>& Damage() const { return damage_; }

private:
    // Left and top edges inside, right and bottom ones outside.
    struct Edges {
        int left, top, right, bottom;
        bool Contain(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
        bool Contain(const Edges& inner) const {
            return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
        }
        Edges Within(const Edges& other) const {
            return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right), std::min(bottom, other.bottom)};
        }
        int Size() const { return right > left && bottom > top ? (right - left) * (bottom - top) : 0; }
        bool Overlap(const Edges& other) const {
            return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
        }
        static Edges Of(const PixelRect& rect) { return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height}; }
    };
    // Sets or exclusive-ors the block of pixels of the unit at (x, y).
    void Put(int x, int y, std::uint32_t pixel, TPenMode mode);
    void AddDamage(const Edges& edges);
    // The plain rectangle after a fill of a pixel: the fill's area, or what is left of the one
    // before beside it when that is larger (a control's edge drawn line by line around its fill).
    void Filled(const Edges& area, std::uint32_t pixel);
    // Something other than a fill drew within edges.
    void DrawnOn(const Edges& edges);

    ScaledArea area_;
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
    std::vector<PixelRect> damage_;
    std::vector<Edges> excluded_;
    Edges painted_;  // where fills and text may go: the clip within the picture
    // A rectangle of one pixel, less the boxes drawn on since; text on a fill is copied there
    // rather than blended.
    struct Plain {
        Edges area{0, 0, 0, 0};
        std::uint32_t pixel = 0;
        std::vector<Edges> drawnOn;
    } plain_;
};

// A colour laid over a pixel through a coverage of 0..255, as the X server's compositing
// blends it; opaque.
std::uint32_t Blended(std::uint32_t pixel, std::uint32_t under, unsigned coverage);

// A colour as a pixel of the canvas.
constexpr std::uint32_t PixelOf(TColor color) { return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF); }
// What the canvas keeps of a colour: its pixel made opaque.
constexpr std::uint32_t kOpaque = 0xFF000000;
