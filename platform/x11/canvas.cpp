// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"

X11Canvas::X11Canvas(Connection& connection, Drawable drawable) : connection_(connection), drawable_(drawable) {}

X11Canvas::~X11Canvas() {
    if (Connection::Lost()) return;
    for (auto& pen : pens_) XFreeGC(connection_.display, pen.gc);
}

GC X11Canvas::Use(TColor color, TPenMode mode) {
    for (const auto& pen : pens_)
        if (pen.color == color && pen.mode == mode) return pen.gc;
    XGCValues values{};
    values.function = mode == pmXor ? GXxor : GXcopy;
    values.foreground = connection_.Pixel(color);
    // Thin lines that leave out their end pixel, as LineTo does.
    values.line_width = 0;
    values.cap_style = CapNotLast;
    GC gc = XCreateGC(connection_.display, drawable_, GCFunction | GCForeground | GCLineWidth | GCCapStyle, &values);
    pens_.push_back({color, mode, gc});
    return gc;
}

void X11Canvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    XDrawLine(connection_.display, drawable_, Use(pen.Color, pen.Mode), x0, y0, x1, y1);
}

void X11Canvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    outline_ = shape.outline;
    for (auto& point : outline_) point.x = static_cast<short>(point.x + left), point.y = static_cast<short>(point.y + top);
    interior_ = shape.interior;
    for (auto& run : interior_) run.x = static_cast<short>(run.x + left), run.y = static_cast<short>(run.y + top);
    XDrawPoints(connection_.display, drawable_, Use(pen.Color, pen.Mode), outline_.data(), static_cast<int>(outline_.size()), CoordModeOrigin);
    if (interior_.empty()) return;
    XFillRectangles(connection_.display, drawable_, Use(brush.Color, pen.Mode), interior_.data(), static_cast<int>(interior_.size()));
}
