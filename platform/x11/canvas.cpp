// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"
#include "line_raster.h"

namespace {

xcb_rectangle_t Rectangle(const PixelBox& box) {
    return {static_cast<int16_t>(box.x), static_cast<int16_t>(box.y), static_cast<uint16_t>(box.width), static_cast<uint16_t>(box.height)};
}

}  // namespace

X11Canvas::X11Canvas(Connection& connection, xcb_drawable_t drawable, const ScaledArea& area)
    : connection_(connection), drawable_(drawable), area_(area) {}

X11Canvas::~X11Canvas() {
    if (connection_.Lost()) return;
    for (auto& pen : pens_) xcb_free_gc(connection_.xcb, pen.gc);
    for (auto& stamp : stamps_) xcb_free_pixmap(connection_.xcb, stamp.pixmap);
    if (stampGc_) xcb_free_gc(connection_.xcb, stampGc_);
}

xcb_gcontext_t X11Canvas::Use(TColor color, TPenMode mode) {
    for (const auto& pen : pens_)
        if (pen.color == color && pen.mode == mode) return pen.gc;
    // Thin lines that leave out their end pixel, as LineTo does. The values go in the order of
    // their mask bits.
    const uint32_t values[] = {mode == pmXor ? XCB_GX_XOR : XCB_GX_COPY, static_cast<uint32_t>(connection_.Pixel(color)), 0,
                               XCB_CAP_STYLE_NOT_LAST};
    xcb_gcontext_t gc = xcb_generate_id(connection_.xcb);
    xcb_create_gc(connection_.xcb, gc, drawable_, XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH | XCB_GC_CAP_STYLE, values);
    pens_.push_back({color, mode, gc});
    return gc;
}

// The stamp's size is in units; the pixmap holds its blocks.
xcb_pixmap_t X11Canvas::StampOf(TColor pen, TColor brush, int width, int height) {
    for (const auto& stamp : stamps_)
        if (stamp.pen == pen && stamp.brush == brush && stamp.width == width && stamp.height == height) return stamp.pixmap;
    const ScaledArea onto(area_.scale, width, height);
    xcb_pixmap_t pixmap = xcb_generate_id(connection_.xcb);
    xcb_create_pixmap(connection_.xcb, static_cast<uint8_t>(DefaultDepth(connection_.display, connection_.screen)), pixmap, drawable_,
                      static_cast<uint16_t>(onto.x.Pixels()), static_cast<uint16_t>(onto.y.Pixels()));
    // Black is pixel 0, which exclusive-or leaves the window's pixels alone with.
    const xcb_rectangle_t whole = Rectangle(onto.Box(0, 0, width, height));
    xcb_poly_fill_rectangle(connection_.xcb, pixmap, Use(clBlack, pmCopy), 1, &whole);
    Draw(pixmap, onto, pen, brush, pmCopy, 0, 0, width, height);
    stamps_.push_back({pen, brush, width, height, pixmap});
    return pixmap;
}

// Copies that exclusive-or, and send no exposure events back.
xcb_gcontext_t X11Canvas::StampGc() {
    if (!stampGc_) {
        stampGc_ = xcb_generate_id(connection_.xcb);
        const uint32_t values[] = {XCB_GX_XOR, 0};
        xcb_create_gc(connection_.xcb, stampGc_, drawable_, XCB_GC_FUNCTION | XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    return stampGc_;
}

// At 1× the server draws the line itself, with the very pixels the line raster gives; at
// another scale each of those pixels is its block.
void X11Canvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    if (area_.scale.IsOne()) {
        const xcb_point_t ends[] = {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)}, {static_cast<int16_t>(x1), static_cast<int16_t>(y1)}};
        xcb_poly_line(connection_.xcb, XCB_COORD_MODE_ORIGIN, drawable_, Use(pen.Color, pen.Mode), 2, ends);
        return;
    }
    std::vector<xcb_rectangle_t> blocks;
    ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { blocks.push_back(Rectangle(area_.Box(x, y, 1, 1))); });
    xcb_poly_fill_rectangle(connection_.xcb, drawable_, Use(pen.Color, pen.Mode), static_cast<uint32_t>(blocks.size()), blocks.data());
}

void X11Canvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const int width = right - left, height = bottom - top;
    if (pen.Mode == pmCopy || !area_.scale.Integral()) return Draw(drawable_, area_, pen.Color, brush.Color, pen.Mode, left, top, width, height);
    const PixelBox box = area_.Box(left, top, width, height);
    xcb_copy_area(connection_.xcb, StampOf(pen.Color, brush.Color, width, height), drawable_, StampGc(), 0, 0, static_cast<int16_t>(box.x),
                  static_cast<int16_t>(box.y), static_cast<uint16_t>(box.width), static_cast<uint16_t>(box.height));
}

// Draws the outline in the pen's colour and the interior in the brush's, each 1× pixel its block
// (outline and interior share none, so an exclusive-or touches each block once).
void X11Canvas::Draw(xcb_drawable_t target, const ScaledArea& onto, TColor pen, TColor brush, TPenMode mode, int left, int top, int width,
                     int height) {
    // Worked out anew: a copied ellipse is rare, and an exclusive-or'ed one mostly stamped.
    const EllipsePixels shape = EllipseShape(width, height);
    std::vector<xcb_rectangle_t> outline, interior;
    for (const auto& point : shape.outline) outline.push_back(Rectangle(onto.Box(point.x + left, point.y + top, 1, 1)));
    for (const auto& run : shape.interior) interior.push_back(Rectangle(onto.Box(run.x + left, run.y + top, run.width, 1)));
    xcb_poly_fill_rectangle(connection_.xcb, target, Use(pen, mode), static_cast<uint32_t>(outline.size()), outline.data());
    if (interior.empty()) return;
    xcb_poly_fill_rectangle(connection_.xcb, target, Use(brush, mode), static_cast<uint32_t>(interior.size()), interior.data());
}
