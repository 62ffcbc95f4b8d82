// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"

X11Canvas::X11Canvas(Connection& connection, xcb_drawable_t drawable) : connection_(connection), drawable_(drawable) {}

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

xcb_pixmap_t X11Canvas::StampOf(TColor pen, TColor brush, int width, int height) {
    for (const auto& stamp : stamps_)
        if (stamp.pen == pen && stamp.brush == brush && stamp.width == width && stamp.height == height) return stamp.pixmap;
    xcb_pixmap_t pixmap = xcb_generate_id(connection_.xcb);
    xcb_create_pixmap(connection_.xcb, static_cast<uint8_t>(DefaultDepth(connection_.display, connection_.screen)), pixmap, drawable_,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    // Black is pixel 0, which exclusive-or leaves the window's pixels alone with.
    const xcb_rectangle_t whole = {0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(connection_.xcb, pixmap, Use(clBlack, pmCopy), 1, &whole);
    Draw(pixmap, pen, brush, 0, 0, width, height);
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
    const int width = right - left, height = bottom - top;
    if (pen.Mode == pmCopy) return Draw(drawable_, pen.Color, brush.Color, left, top, width, height);
    xcb_copy_area(connection_.xcb, StampOf(pen.Color, brush.Color, width, height), drawable_, StampGc(), 0, 0, static_cast<int16_t>(left),
                  static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(height));
}

// Copies the ellipse in the box of width × height whose top left pixel is (left, top) onto
// target: the outline in the pen's colour, the interior in the brush's.
void X11Canvas::Draw(xcb_drawable_t target, TColor pen, TColor brush, int left, int top, int width, int height) {
    // Worked out anew: a copied ellipse is rare, and an exclusive-or'ed one is stamped.
    const EllipsePixels shape = EllipseShape(width, height);
    std::vector<xcb_point_t> outline;
    for (const auto& point : shape.outline) outline.push_back({static_cast<int16_t>(point.x + left), static_cast<int16_t>(point.y + top)});
    std::vector<xcb_rectangle_t> interior;
    for (const auto& run : shape.interior)
        interior.push_back({static_cast<int16_t>(run.x + left), static_cast<int16_t>(run.y + top), static_cast<uint16_t>(run.width), 1});
    xcb_poly_point(connection_.xcb, XCB_COORD_MODE_ORIGIN, target, Use(pen, pmCopy), static_cast<uint32_t>(outline.size()), outline.data());
    if (interior.empty()) return;
    xcb_poly_fill_rectangle(connection_.xcb, target, Use(brush, pmCopy), static_cast<uint32_t>(interior.size()), interior.data());
}
