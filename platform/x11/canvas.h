// The form's drawing surface: pen lines and ellipses, copied or exclusive-or'ed. Drawn through
// XCB: Xlib would keep a record of every request until its next round trip, and make that
// round trip itself, in the middle of a backlog, reading the whole backlog at once.
#pragma once

#include "connection.h"

#include <vector>

class X11Canvas {
public:
    X11Canvas(Connection& connection, xcb_drawable_t drawable);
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
        xcb_gcontext_t gc;
    };
    xcb_gcontext_t Use(TColor color, TPenMode mode);

    // An exclusive-or'ed ellipse is stamped from a pixmap that holds it: the outline in the
    // pen's colour, the interior in the brush's and 0 around it, which leaves the window as it
    // is. One small request a figure, where drawing it takes one for each colour.
    struct Stamp {
        TColor pen, brush;
        int width, height;
        xcb_pixmap_t pixmap;
    };
    xcb_pixmap_t StampOf(TColor pen, TColor brush, int width, int height);
    xcb_gcontext_t StampGc();
    void Draw(xcb_drawable_t target, TColor pen, TColor brush, int left, int top, int width, int height);

    Connection& connection_;
    xcb_drawable_t drawable_;
    std::vector<Pen> pens_;
    std::vector<Stamp> stamps_;
    xcb_gcontext_t stampGc_ = 0;
};
