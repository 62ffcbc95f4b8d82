// The layout's units on a surface's pixels.
#include "surface_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// numerator / SurfaceScale::kOne, halves away from zero.
int RoundedOne(long numerator) {
    const long magnitude = (std::labs(numerator) + SurfaceScale::kOne / 2) / SurfaceScale::kOne;
    return static_cast<int>(numerator < 0 ? -magnitude : magnitude);
}

// numerator / denominator rounded down, and up, for a positive denominator.
int Floor(long numerator, long denominator) {
    return static_cast<int>(numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator));
}
int Ceil(long numerator, long denominator) { return -Floor(-numerator, denominator); }

}  // namespace

SurfaceScale SurfaceScale::In120ths(int value) { return SurfaceScale(std::clamp(value, kLeast, kMost)); }

SurfaceScale SurfaceScale::FromDpi(double dpi) {
    if (!(dpi > 0)) return {};
    return In120ths(static_cast<int>(std::lround(std::min(dpi, 4 * 96.0) * kOne / 96)));
}

int SurfaceScale::Pixels(int units) const { return RoundedOne(static_cast<long>(units) * value_); }

int SurfaceScale::UnitAt(int pixel) const { return Floor(static_cast<long>(pixel) * kOne, value_); }

double SurfaceScale::FontPixels(int height) const { return std::abs(height) * Factor(); }

int ScaledAxis::ScaledEdge(int e) const {
    if (2 * e <= units_) return start_ + scale_.Pixels(e);
    return start_ + pixels_ - scale_.Pixels(units_ - e);
}

PixelBox ScaledArea::Box(int left, int top, int width, int height) const {
    const int x0 = x.Edge(left), y0 = y.Edge(top);
    return {x0, y0, x.Edge(left + width) - x0, y.Edge(top + height) - y0};
}

TextExtents LayoutExtents(const TextExtents& unit, const TextExtents& scaled, SurfaceScale scale) {
    if (scaled.width == 0) return unit;
    const int s = scale.Value(), one = SurfaceScale::kOne;
    // The ink's edges relative to the origin (y downwards), each side the farther of the two.
    int left = -scaled.x * one, right = (scaled.width - scaled.x) * one, top = -scaled.y * one, bottom = (scaled.height - scaled.y) * one;
    left = Floor(left, s), top = Floor(top, s), right = Ceil(right, s), bottom = Ceil(bottom, s);
    if (unit.width > 0) {
        left = std::min(left, -unit.x), top = std::min(top, -unit.y);
        right = std::max(right, unit.width - unit.x), bottom = std::max(bottom, unit.height - unit.y);
    }
    // At a fractional scale the text's origin is rounded to a pixel, and so are the box's edges.
    if (!scale.Integral()) left -= 1, top -= 1, right += 1, bottom += 1;
    return {-left, -top, right - left, bottom - top, unit.advance};
}
