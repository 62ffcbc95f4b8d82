// Each figure takes the window's device context, sets the pen's colour and mix mode on it and
// draws at once; nothing is kept or redrawn.
#include "gdi_canvas.h"

#include "gdi_objects.h"

namespace {

// pmXor combines the pen (and a figure's brush) with the pixels by exclusive-or.
int MixMode(TPenMode mode) { return mode == pmXor ? R2_XORPEN : R2_COPYPEN; }

}  // namespace

void GdiCanvas::Line(const TPen& pen, int x0, int y0, int x1, int y1) {
    WindowDC dc(window_);
    GdiObject<HPEN> line(CreatePen(PS_SOLID, 1, pen.Color));
    Selection selected(dc, line.Get());
    SetROP2(dc, MixMode(pen.Mode));
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out the end pixel.
    LineTo(dc, x1, y1);
}

void GdiCanvas::Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) {
    WindowDC dc(window_);
    GdiObject<HPEN> outline(CreatePen(PS_SOLID, 1, pen.Color));
    GdiObject<HBRUSH> interior(CreateSolidBrush(brush.Color));
    Selection selectedPen(dc, outline.Get());
    Selection selectedBrush(dc, interior.Get());
    // The outline and the interior both take the pen's mix mode.
    SetROP2(dc, MixMode(pen.Mode));
    ::Ellipse(dc, left, top, right, bottom);
}
