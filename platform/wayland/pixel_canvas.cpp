// Lines and ellipses rasterised in memory, pixel for pixel as the X server and the X11 canvas
// draw them.
#include "pixel_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ellipse_raster.h"

PixelCanvas::PixelCanvas(int width, int height, TColor background)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height, PixelOf(background)),
      painted_{0, 0, width, height} {}

PixelCanvas::Edges PixelCanvas::Edges::Within(const Edges& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right), std::min(bottom, other.bottom)};
}

void PixelCanvas::ExcludeFromFigures(const std::vector<PixelRect>& rects) {
    excluded_.clear();
    for (const PixelRect& rect : rects) excluded_.push_back(Edges::Of(rect));
}

void PixelCanvas::SetClip(std::optional<PixelRect> clip) {
    const Edges picture{0, 0, width_, height_};
    painted_ = clip ? Edges::Of(*clip).Within(picture) : picture;
}

void PixelCanvas::Put(int x, int y, std::uint32_t pixel, TPenMode mode) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    for (const Edges& control : excluded_)
        if (control.Contain(x, y)) return;
    std::uint32_t& target = pixels_[static_cast<std::size_t>(y) * width_ + x];
    target = mode == pmXor ? target ^ pixel : pixel;
}

// A thin line that leaves out its end pixel: Bresenham's steps along the major axis, the minor
// coordinate stepping once the error reaches zero. Where the true line passes exactly half-way
// between two pixels, the X server steps in every direction, and so does this.
void PixelCanvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx == 0 && dy == 0) return;
    const int stepX = x1 < x0 ? -1 : 1, stepY = y1 < y0 ? -1 : 1;
    const bool xMajor = dx > dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int error = 2 * minor - major;
    const std::uint32_t pixel = PixelOf(pen.Color);
    int x = x0, y = y0;
    for (int step = 0; step < major; ++step) {
        Put(x, y, pixel, pen.Mode);
        if (error >= 0) {
            (xMajor ? y : x) += xMajor ? stepY : stepX;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? stepX : stepY;
    }
    AddDamage({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}

void PixelCanvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    const std::uint32_t outline = PixelOf(pen.Color), interior = PixelOf(brush.Color);
    for (const auto& point : shape.outline) Put(left + point.x, top + point.y, outline, pen.Mode);
    for (const auto& run : shape.interior)
        for (int x = run.x; x < run.x + run.width; ++x) Put(left + x, top + run.y, interior, pen.Mode);
    AddDamage({left, top, right, bottom});
}

void PixelCanvas::Fill(TColor color, int x, int y, int width, int height) {
    const Edges area = Edges{x, y, x + width, y + height}.Within(painted_);
    if (area.right <= area.left) return;
    for (int row = area.top; row < area.bottom; ++row)
        std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + area.left,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + area.right, PixelOf(color));
    AddDamage(area);
}

namespace {

// A channel times a coverage, both 0..255, rounded as the X server's compositing rounds it.
unsigned Multiply(unsigned channel, unsigned coverage) {
    const unsigned t = channel * coverage + 0x80;
    return ((t >> 8) + t) >> 8;
}

}  // namespace

void PixelCanvas::Blend(int x, int y, std::uint32_t pixel, unsigned coverage) {
    if (!painted_.Contain(x, y)) return;
    std::uint32_t& target = pixels_[static_cast<std::size_t>(y) * width_ + x];
    std::uint32_t blended = 0;
    for (int shift = 0; shift < 24; shift += 8)
        blended |= (Multiply(pixel >> shift & 0xFF, coverage) + Multiply(target >> shift & 0xFF, 255 - coverage)) << shift;
    target = blended;
}

void PixelCanvas::Touched(int left, int top, int right, int bottom) { AddDamage(Edges{left, top, right, bottom}.Within(painted_)); }

void PixelCanvas::AddDamage(const Edges& edges) {
    const Edges inside = edges.Within({0, 0, width_, height_});
    if (inside.right <= inside.left || inside.bottom <= inside.top) return;
    damage_.push_back({inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top});
    if (damage_.size() > kMostRects) damage_ = {Bounds(damage_)};
}

std::vector<PixelRect> PixelCanvas::TakeDamage() { return std::exchange(damage_, {}); }

PixelRect Bounds(const std::vector<PixelRect>& rects) {
    int left = rects[0].x, top = rects[0].y, right = left + rects[0].width, bottom = top + rects[0].height;
    for (const auto& r : rects)
        left = std::min(left, r.x), top = std::min(top, r.y), right = std::max(right, r.x + r.width),
        bottom = std::max(bottom, r.y + r.height);
    return {left, top, right - left, bottom - top};
}
