// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"

X11Canvas::X11Canvas(Connection& connection, xcb_drawable_t drawable) : connection_(connection), drawable_(drawable) {}

X11Canvas::~X11Canvas() {
    if (Connection::Lost()) return;
    for (auto& pen : pens_) xcb_free_gc(connection_.xcb, pen.gc);
    for (auto& stamp : stamps_) xcb_free_pixmap(connection_.xcb, stamp.pixmap);
    if (stampGc_) xcb_free_gc(connection_.xcb, stampGc_);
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

xcb_pixmap_t X11Canvas::StampOf(TColor pen, TColor brush, int width, int height) {
    for (const auto& stamp : stamps_)
        if (stamp.pen == pen && stamp.brush == brush && stamp.width == width && stamp.height == height) return stamp.pixmap;
    xcb_connection_t* xcb = connection_.xcb;
    xcb_pixmap_t pixmap = xcb_generate_id(xcb);
    xcb_create_pixmap(xcb, static_cast<uint8_t>(DefaultDepth(connection_.display, connection_.screen)), pixmap, drawable_,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    xcb_gcontext_t gc = xcb_generate_id(xcb);
    const uint32_t none = 0;
    xcb_create_gc(xcb, gc, pixmap, XCB_GC_FOREGROUND, &none);
    const xcb_rectangle_t whole = {0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(xcb, pixmap, gc, 1, &whole);
    const EllipsePixels& shape = EllipseShape(width, height);
    const uint32_t penPixel = static_cast<uint32_t>(connection_.Pixel(pen)), brushPixel = static_cast<uint32_t>(connection_.Pixel(brush));
    xcb_change_gc(xcb, gc, XCB_GC_FOREGROUND, &penPixel);
    xcb_poly_point(xcb, XCB_COORD_MODE_ORIGIN, pixmap, gc, static_cast<uint32_t>(shape.outline.size()), shape.outline.data());
    xcb_change_gc(xcb, gc, XCB_GC_FOREGROUND, &brushPixel);
    if (!shape.interior.empty())
        xcb_poly_fill_rectangle(xcb, pixmap, gc, static_cast<uint32_t>(shape.interior.size()), shape.interior.data());
    xcb_free_gc(xcb, gc);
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

void X11Canvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    const xcb_point_t ends[] = {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)}, {static_cast<int16_t>(x1), static_cast<int16_t>(y1)}};
    xcb_poly_line(connection_.xcb, XCB_COORD_MODE_ORIGIN, drawable_, Use(pen.Color, pen.Mode), 2, ends);
}

void X11Canvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    if (pen.Mode == pmXor) {
        const int width = right - left, height = bottom - top;
        xcb_copy_area(connection_.xcb, StampOf(pen.Color, brush.Color, width, height), drawable_, StampGc(), 0, 0, static_cast<int16_t>(left),
                      static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        return;
    }
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    outline_ = shape.outline;
    for (auto& point : outline_) point.x = static_cast<int16_t>(point.x + left), point.y = static_cast<int16_t>(point.y + top);
    interior_ = shape.interior;
    for (auto& run : interior_) run.x = static_cast<int16_t>(run.x + left), run.y = static_cast<int16_t>(run.y + top);
    xcb_poly_point(connection_.xcb, XCB_COORD_MODE_ORIGIN, drawable_, Use(pen.Color, pen.Mode), static_cast<uint32_t>(outline_.size()), outline_.data());
    if (interior_.empty()) return;
    xcb_poly_fill_rectangle(connection_.xcb, drawable_, Use(brush.Color, pen.Mode), static_cast<uint32_t>(interior_.size()), interior_.data());
}
