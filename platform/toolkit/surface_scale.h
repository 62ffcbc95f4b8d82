// How the layout's units (its pixels at 96 dpi) land on a surface's own pixels at a scale. One
// rule for every driver and every kind of drawing, so that X11 and Wayland draw the same pixels:
//
// - An extent of the layout (the form's client area, a control's box) of u units covers
//   round(u × scale) pixels and starts at the pixel its start rounds to in its parent. An edge
//   inside it, e units from its start, lies round(e × scale) pixels from the nearer of its two
//   ends: its sides mirror each other, so a 1-unit border is equally wide on every side even
//   at 1.5. At an integer scale N every edge is simply e × N.
// - A fill covers the pixels between its edges.
// - Lines, ellipses and the exclusive-or markers are rasterised at 1× (exactly the pixels drawn
//   at scale 1), and each of those pixels becomes the block between its edges: N × N at scale
//   N. The blocks never overlap, so an exclusive-or drawn twice still restores every pixel.
// - Text is rendered by its font at the font's height × scale (glyphs at their own size, not
//   enlarged pixels), its origin on the edge its position lands on. Everything laid out from
//   text (a memo's rows and wrapping, a label's box, a caption's centring) is measured at 1×,
//   so that both drivers lay text out alike at every scale.
//
// Rounding is half away from zero, as the fractional scale protocol rounds a window's size.
#pragma once

#include "control_look.h"

// A scale in 120ths: 120 is 1×, 180 is 1.5×, 240 is 2×.
class SurfaceScale {
public:
    static constexpr int kOne = 120;
    // The scales a driver accepts, 1× to 4×; others are clamped into them.
    static constexpr int kLeast = kOne, kMost = 4 * kOne;

    constexpr SurfaceScale() = default;
    static SurfaceScale In120ths(int value);
    // From a resolution in dots per inch: 96 is 1×.
    static SurfaceScale FromDpi(double dpi);

    constexpr int Value() const { return value_; }
    constexpr bool IsOne() const { return value_ == kOne; }
    constexpr bool Integral() const { return value_ % kOne == 0; }
    double Factor() const { return value_ / double(kOne); }
    // The pixels that units of the layout make.
    int Pixels(int units) const;
    // The unit a pixel lies in (a pointer's position on a surface measured in pixels).
    int UnitAt(int pixel) const;
    // A font's height in pixels at this scale.
    double FontPixels(int height) const;

    friend constexpr bool operator==(SurfaceScale, SurfaceScale) = default;

private:
    constexpr explicit SurfaceScale(int value) : value_(value) {}
    int value_ = kOne;
};

// One direction of an extent placed on a surface: its length in units and in pixels, and the
// surface pixel it starts at.
class ScaledAxis {
public:
    ScaledAxis(SurfaceScale scale, int units, int start = 0) : scale_(scale), units_(units), pixels_(scale.Pixels(units)), start_(start) {}

    int Units() const { return units_; }
    int Pixels() const { return pixels_; }
    int Start() const { return start_; }
    // The surface pixel where an edge e units from the extent's start lies: at 1× simply e on.
    int Edge(int e) const { return scale_.IsOne() ? start_ + e : ScaledEdge(e); }
    // A part of the extent, from units in for length units: a control within the form.
    ScaledAxis Part(int from, int length) const { return {scale_, length, Edge(from)}; }

private:
    int ScaledEdge(int e) const;

    SurfaceScale scale_;
    int units_, pixels_, start_;
};

// A rectangle of surface pixels.
struct PixelBox {
    int x, y, width, height;
};

// An extent in both directions: the form's client area, or a control's box in it.
struct ScaledArea {
    ScaledArea(SurfaceScale scale, int width, int height) : scale(scale), x(scale, width), y(scale, height) {}
    ScaledArea(SurfaceScale scale, ScaledAxis x, ScaledAxis y) : scale(scale), x(x), y(y) {}

    // The pixels between the edges of a rectangle of units.
    PixelBox Box(int left, int top, int width, int height) const;
    // A control's box within this area.
    ScaledArea Part(int left, int top, int width, int height) const { return {scale, x.Part(left, width), y.Part(top, height)}; }

    SurfaceScale scale;
    ScaledAxis x, y;
};

// A text's extents for laying it out, in units: the advance and the ink as measured at 1×,
// the ink widened to wherever the text rendered at the scale (its extents in pixels) reaches, so
// that the box a label erases holds all of its ink.
TextExtents LayoutExtents(const TextExtents& unit, const TextExtents& scaled, SurfaceScale scale);
