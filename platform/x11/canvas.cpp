// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"

X11Canvas::X11Canvas(Connection& connection, xcb_drawable_t drawable) : connection_(connection), drawable_(drawable) {}

X11Canvas::~X11Canvas() {
    if (Connection::Lost()) return;
    for (auto& pen : pens_) xcb_free_gc(connection_.xcb, pen.gc);
}

xcb_gcontext_t X11Canvas::Use(TColor color, TPenMode mode) {
    for (const auto& pen : pens_)
        if (pen.color == color && pen.mode == mode) return pen.gc;
    // Thin lines that leave out their end pixel, as LineTo does. The values go in the order of
    // their mask bits.
    const uint32_t values[] = {mode == pmXor ? XCB_GX_XOR : XCB_GX_COPY, static_cast<uint32_t>(connection_.Pixel(color)), 0, XCB_CAP_STYLE_NOT_LAST};
    xcb_gcontext_t gc = xcb_generate_id(connection_.xcb);
    xcb_create_gc(connection_.xcb, gc, drawable_, XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH | XCB_GC_CAP_STYLE, values);
    pens_.push_back({color, mode, gc});
    return gc;
}

void X11Canvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    const xcb_point_t ends[] = {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)}, {static_cast<int16_t>(x1), static_cast<int16_t>(y1)}};
    xcb_poly_line(connection_.xcb, XCB_COORD_MODE_ORIGIN, drawable_, Use(pen.Color, pen.Mode), 2, ends);
}

void X11Canvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    outline_ = shape.outline;
    for (auto& point : outline_) point.x = static_cast<int16_t>(point.x + left), point.y = static_cast<int16_t>(point.y + top);
    interior_ = shape.interior;
    for (auto& run : interior_) run.x = static_cast<int16_t>(run.x + left), run.y = static_cast<int16_t>(run.y + top);
    xcb_poly_point(connection_.xcb, XCB_COORD_MODE_ORIGIN, drawable_, Use(pen.Color, pen.Mode), static_cast<uint32_t>(outline_.size()), outline_.data());
    if (interior_.empty()) return;
    xcb_poly_fill_rectangle(connection_.xcb, drawable_, Use(brush.Color, pen.Mode), static_cast<uint32_t>(interior_.size()), interior_.data());
}
