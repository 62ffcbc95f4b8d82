// Lines and ellipses rasterised in memory, pixel for pixel as the X server and the X11 canvas
// draw them, each pixel a block of the scale.
#include "pixel_canvas.h"

#include <algorithm>
#include <utility>

#include "ellipse_raster.h"
#include "line_raster.h"

PixelCanvas::PixelCanvas(int width, int height, TColor background, SurfaceScale scale)
    : area_(scale, width, height),
      width_(area_.x.Pixels()),
      height_(area_.y.Pixels()),
      pixels_(static_cast<std::size_t>(width_) * height_, PixelOf(background) | kOpaque),
      painted_{0, 0, width_, height_},
      plain_{painted_, PixelOf(background) | kOpaque, {}} {}

PixelCanvas::PixelCanvas(const PixelCanvas& other, SurfaceScale scale)
    : PixelCanvas(other.area_.x.Units(), other.area_.y.Units(), clBlack, scale) {
    for (int y = 0; y < area_.y.Units(); ++y)
        for (int x = 0; x < area_.x.Units(); ++x) Put(x, y, other.Pixel(other.area_.x.Edge(x), other.area_.y.Edge(y)), pmCopy);
    plain_ = {};
}

void PixelCanvas::ExcludeFromFigures(const std::vector<PixelRect>& rects) {
    excluded_.clear();
    for (const PixelRect& rect : rects) excluded_.push_back(Edges::Of(rect));
}

void PixelCanvas::SetClip(std::optional<PixelRect> clip) {
    const Edges picture{0, 0, width_, height_};
    painted_ = clip ? Edges::Of(*clip).Within(picture) : picture;
}

// At 1× a unit is its pixel: the tracks' lines put many.
void PixelCanvas::Put(int x, int y, std::uint32_t pixel, TPenMode mode) {
    const Edges unit = area_.scale.IsOne() ? Edges{x, y, x + 1, y + 1} : Edges{area_.x.Edge(x), area_.y.Edge(y), area_.x.Edge(x + 1), area_.y.Edge(y + 1)};
    const Edges block = unit.Within({0, 0, width_, height_});
    for (int py = block.top; py < block.bottom; ++py)
        for (int px = block.left; px < block.right; ++px) {
            if (std::any_of(excluded_.begin(), excluded_.end(), [&](const Edges& control) { return control.Contain(px, py); })) continue;
            std::uint32_t& target = pixels_[static_cast<std::size_t>(py) * width_ + px];
            target = mode == pmXor ? target ^ pixel : pixel | kOpaque;
        }
}

void PixelCanvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    const std::uint32_t pixel = PixelOf(pen.Color);
    ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { Put(x, y, pixel, pen.Mode); });
    const int left = std::min(x0, x1), top = std::min(y0, y1);
    const PixelBox box = area_.Box(left, top, std::max(x0, x1) + 1 - left, std::max(y0, y1) + 1 - top);
    AddDamage(Edges::Of(box));
    DrawnOn(Edges::Of(box));
}

void PixelCanvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    const std::uint32_t outline = PixelOf(pen.Color), interior = PixelOf(brush.Color);
    for (const auto& point : shape.outline) Put(left + point.x, top + point.y, outline, pen.Mode);
    for (const auto& run : shape.interior)
        for (int x = run.x; x < run.x + run.width; ++x) Put(left + x, top + run.y, interior, pen.Mode);
    const Edges box = Edges::Of(area_.Box(left, top, right - left, bottom - top));
    AddDamage(box);
    DrawnOn(box);
}

// One row is filled and copied to the others, which goes at the speed of a memory copy.
void PixelCanvas::Fill(TColor color, int x, int y, int width, int height) {
    const Edges area = Edges{x, y, x + width, y + height}.Within(painted_);
    if (area.right <= area.left || area.bottom <= area.top) return;
    const auto first = pixels_.begin() + static_cast<std::ptrdiff_t>(area.top) * width_ + area.left;
    std::fill(first, first + (area.right - area.left), PixelOf(color) | kOpaque);
    for (int row = area.top + 1; row < area.bottom; ++row)
        std::copy(first, first + (area.right - area.left), pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + area.left);
    AddDamage(area);
    Filled(area, PixelOf(color) | kOpaque);
}

void PixelCanvas::Filled(const Edges& area, std::uint32_t pixel) {
    const Edges old = plain_.area, common = area.Within(old);
    // What is left of the old rectangle is a rectangle when the fill crosses it from side to side.
    Edges rest{0, 0, 0, 0};
    if (common.Size() > 0 && common.left == old.left && common.right == old.right) {
        if (common.top == old.top) rest = {old.left, common.bottom, old.right, old.bottom};
        else if (common.bottom == old.bottom) rest = {old.left, old.top, old.right, common.top};
    } else if (common.Size() > 0 && common.top == old.top && common.bottom == old.bottom) {
        if (common.left == old.left) rest = {common.right, old.top, old.right, old.bottom};
        else if (common.right == old.right) rest = {old.left, old.top, common.left, old.bottom};
    }
    if (rest.Size() > area.Size()) {
        plain_.area = rest;
        std::erase_if(plain_.drawnOn, [&](const Edges& box) { return !box.Overlap(rest); });
        return;
    }
    plain_.area = area, plain_.pixel = pixel;
    plain_.drawnOn.clear();
}

// More boxes drawn on than damage keeps, and the canvas forgets the plain rectangle.
void PixelCanvas::DrawnOn(const Edges& edges) {
    if (!edges.Overlap(plain_.area)) return;
    plain_.drawnOn.push_back(edges.Within(plain_.area));
    if (plain_.drawnOn.size() > kMostRects) plain_.area = {0, 0, 0, 0}, plain_.drawnOn.clear();
}

std::optional<std::uint32_t> PixelCanvas::PlainPixel(int left, int top, int right, int bottom) const {
    const Edges box{left, top, right, bottom};
    if (!plain_.area.Contain(box)) return std::nullopt;
    if (std::any_of(plain_.drawnOn.begin(), plain_.drawnOn.end(), [&](const Edges& drawn) { return drawn.Overlap(box); })) return std::nullopt;
    return plain_.pixel;
}

bool PixelCanvas::ScrollUp(const PixelRect& area, int distance) {
    const Edges edges = Edges::Of(area);
    if (!painted_.Contain(edges)) return false;
    for (int row = edges.top; row < edges.bottom - distance; ++row)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row + distance) * width_ + edges.left, area.width,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + edges.left);
    AddDamage({edges.left, edges.top, edges.right, edges.bottom - distance});
    DrawnOn({edges.left, edges.top, edges.right, edges.bottom - distance});
    return true;
}

namespace {

// Each channel of a pixel times a coverage, both 0..255, rounded as the X server's compositing
// rounds it: t = channel × coverage + 0x80, then ((t >> 8) + t) >> 8. Red and blue go at once,
// each in 16 bits of its own, which the products never fill.
std::uint32_t Multiply(std::uint32_t pixel, unsigned coverage) {
    std::uint32_t redBlue = (pixel & 0xFF00FF) * coverage + 0x800080;
    redBlue = ((redBlue >> 8 & 0xFF00FF) + redBlue) >> 8 & 0xFF00FF;
    std::uint32_t green = (pixel & 0xFF00) * coverage + 0x8000;
    green = ((green >> 8 & 0xFF00) + green) >> 8 & 0xFF00;
    return redBlue | green;
}

}  // namespace

// The two products' channels add up to 255 at most: neither carries into the next channel. A
// coverage of 0 leaves the pixel, one of 255 gives the colour itself.
std::uint32_t Blended(std::uint32_t pixel, std::uint32_t under, unsigned coverage) {
    if (coverage == 0) return under | kOpaque;
    return (coverage == 255 ? pixel : Multiply(pixel, coverage) + Multiply(under, 255 - coverage)) | kOpaque;
}

void PixelCanvas::Blend(int x, int y, const unsigned char* coverage, int count, std::uint32_t pixel) {
    if (y < painted_.top || y >= painted_.bottom) return;
    std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
    const int from = std::max(x, painted_.left), to = std::min(x + count, painted_.right);
    for (int px = from; px < to; ++px) {
        const unsigned c = coverage[px - x];
        if (c != 0) row[px] = Blended(pixel, row[px], c);
    }
}

void PixelCanvas::Copy(int x, int y, const std::uint32_t* pixels, int width, int height) {
    const Edges area = Edges{x, y, x + width, y + height}.Within(painted_);
    if (area.right <= area.left) return;
    for (int row = area.top; row < area.bottom; ++row)
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(row - y) * width + (area.left - x), area.right - area.left,
                    &pixels_[static_cast<std::size_t>(row) * width_ + area.left]);
}

void PixelCanvas::Touched(int left, int top, int right, int bottom) {
    const Edges box = Edges{left, top, right, bottom}.Within(painted_);
    AddDamage(box);
    DrawnOn(box);
}

// A rectangle within the last one (a text on the fill behind it) adds nothing to copy or to send,
// and one that continues it (the memo's new row below its moved ones) makes it longer.
void PixelCanvas::AddDamage(const Edges& edges) {
    const Edges inside = edges.Within({0, 0, width_, height_});
    if (inside.right <= inside.left || inside.bottom <= inside.top) return;
    if (!damage_.empty()) {
        const Edges last = Edges::Of(damage_.back());
        if (last.Contain(inside)) return;
        const bool column = inside.left == last.left && inside.right == last.right && (inside.top == last.bottom || inside.bottom == last.top);
        const bool row = inside.top == last.top && inside.bottom == last.bottom && (inside.left == last.right || inside.right == last.left);
        if (column || row) {
            const Edges both{std::min(inside.left, last.left), std::min(inside.top, last.top), std::max(inside.right, last.right),
                             std::max(inside.bottom, last.bottom)};
            damage_.back() = {both.left, both.top, both.right - both.left, both.bottom - both.top};
            return;
        }
    }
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
