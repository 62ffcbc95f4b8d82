// The form's drawing surface over GDI: pen lines and ellipses straight on the window, copied
// or exclusive-or'ed.
#pragma once

#include "graphics.h"
#include "win32.h"

class GdiCanvas {
public:
    explicit GdiCanvas(HWND window) : window_(window) {}

    void Line(const TPen& pen, int x0, int y0, int x1, int y1);
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom);

private:
    HWND window_;
};
