// The form's drawing surface over Xlib: pen lines and ellipses, copied or exclusive-or'ed.
#pragma once

#include "connection.h"

#include <vector>

class X11Canvas {
public:
    X11Canvas(Connection& connection, Drawable drawable);
    ~X11Canvas();
    X11Canvas(const X11Canvas&) = delete;
    X11Canvas& operator=(const X11Canvas&) = delete;

    void Line(const TPen& pen, int x0, int y0, int x1, int y1);
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom);

private:
    // A graphics context for each colour and mode in use, made at first use: drawing a track
    // switches between a few of them with every packet, and switching reprograms nothing.
    struct Pen {
        TColor color;
        TPenMode mode;
        GC gc;
    };
    GC Use(TColor color, TPenMode mode);

    Connection& connection_;
    Drawable drawable_;
    std::vector<Pen> pens_;
    std::vector<XPoint> outline_;  // an ellipse's pixels, placed, kept to save allocations
    std::vector<XRectangle> interior_;
};
