// The form's drawing surface: pen lines and ellipses, copied or exclusive-or'ed, at the window's
// scale (surface_scale.h). Drawn through XCB: Xlib would keep a record of every request until its
// next round trip, and make that round trip itself, in the middle of a backlog, reading the whole
// backlog at once.
#pragma once

#include "connection.h"

#include <vector>

class X11Canvas {
public:
    // Draws in the units of area on drawable.
    X11Canvas(Connection& connection, xcb_drawable_t drawable, const ScaledArea& area);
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
    // is. One small request a figure, where drawing it takes one for each colour. At a
    // fractional scale a figure's blocks differ with where it stands, so there is no stamp.
    struct Stamp {
        TColor pen, brush;
        int width, height;
        xcb_pixmap_t pixmap;
    };
    xcb_pixmap_t StampOf(TColor pen, TColor brush, int width, int height);
    xcb_gcontext_t StampGc();
    // Draws the ellipse in the box whose top left unit is (left, top), as blocks of onto.
    void Draw(xcb_drawable_t target, const ScaledArea& onto, TColor pen, TColor brush, TPenMode mode, int left, int top, int width,
              int height);

    Connection& connection_;
    xcb_drawable_t drawable_;
    const ScaledArea area_;
    std::vector<Pen> pens_;
    std::vector<Stamp> stamps_;
    xcb_gcontext_t stampGc_ = 0;
};
