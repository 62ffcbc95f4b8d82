// Pen lines and ellipses on an X drawable, with the pen's colour and mode.
#include "canvas.h"

#include "ellipse_raster.h"

X11Canvas::X11Canvas(Connection& connection, Drawable drawable)
    : connection_(connection), drawable_(drawable), gc_(XCreateGC(connection.display, drawable, 0, nullptr)) {
    // Thin lines that leave out their end pixel, as LineTo does.
    XSetLineAttributes(connection_.display, gc_, 0, LineSolid, CapNotLast, JoinMiter);
    XSetForeground(connection_.display, gc_, foreground_);
}

X11Canvas::~X11Canvas() {
    if (!Connection::Lost()) XFreeGC(connection_.display, gc_);
}

void X11Canvas::Use(TColor color, TPenMode mode) {
    unsigned long pixel = connection_.Pixel(color);
    if (pixel != foreground_) XSetForeground(connection_.display, gc_, foreground_ = pixel);
    int function = mode == pmXor ? GXxor : GXcopy;
    if (function != function_) XSetFunction(connection_.display, gc_, function_ = function);
}

void X11Canvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    Use(pen.Color, pen.Mode);
    XDrawLine(connection_.display, drawable_, gc_, x0, y0, x1, y1);
}

void X11Canvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const EllipsePixels& shape = EllipseShape(right - left, bottom - top);
    outline_ = shape.outline;
    for (auto& point : outline_) point.x = static_cast<short>(point.x + left), point.y = static_cast<short>(point.y + top);
    interior_ = shape.interior;
    for (auto& run : interior_) run.x = static_cast<short>(run.x + left), run.y = static_cast<short>(run.y + top);
    Use(pen.Color, pen.Mode);
    XDrawPoints(connection_.display, drawable_, gc_, outline_.data(), static_cast<int>(outline_.size()), CoordModeOrigin);
    if (interior_.empty()) return;
    Use(brush.Color, pen.Mode);
    XFillRectangles(connection_.display, drawable_, gc_, interior_.data(), static_cast<int>(interior_.size()));
}
