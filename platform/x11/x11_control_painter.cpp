// The controls' look on an X drawable.
#include "x11_control_painter.h"

void X11ControlPainter::Fill(TColor color, int x, int y, int width, int height) {
    const PixelBox box = area_.Box(x, y, width, height);
    if (box.width <= 0 || box.height <= 0) return;
    XSetFunction(connection_.display, gc_, GXcopy);
    XSetForeground(connection_.display, gc_, connection_.Pixel(color));
    XFillRectangle(connection_.display, drawable_, gc_, box.x, box.y, static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
}

// The baseline where the font's 1× ascent puts it, the glyphs rendered at the scale.
void X11ControlPainter::Text(const TFont& font, TColor color, int x, int top, std::string_view text) {
    const int baseline = area_.y.Edge(top + connection_.Font(font)->ascent);
    XftDrawStringUtf8(text_, connection_.TextColor(color), connection_.Font(font, area_.scale), area_.x.Edge(x), baseline,
                      reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()));
}

// What the server cannot copy (parts of a window that are covered or off the screen) it reports
// to the drawable's owner as graphics exposures, to be painted again.
bool X11ControlPainter::ScrollUp(int x, int y, int width, int height, int distance) {
    if (!area_.scale.Integral()) return false;
    const PixelBox box = area_.Box(x, y, width, height);
    const int pixels = area_.scale.Pixels(distance);
    if (box.width <= 0 || box.height <= pixels) return true;
    XSetFunction(connection_.display, gc_, GXcopy);
    XCopyArea(connection_.display, drawable_, drawable_, gc_, box.x, box.y + pixels, static_cast<unsigned>(box.width),
              static_cast<unsigned>(box.height - pixels), box.x, box.y);
    return true;
}

TextExtents X11ControlPainter::Measure(const TFont& font, std::string_view text) {
    const TextExtents unit = Extents(connection_.Font(font), text);
    return area_.scale.IsOne() ? unit : LayoutExtents(unit, Extents(connection_.Font(font, area_.scale), text), area_.scale);
}

TextExtents X11ControlPainter::Extents(XftFont* font, std::string_view text) {
    XGlyphInfo info;
    XftTextExtentsUtf8(connection_.display, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()), &info);
    return {info.x, info.y, info.width, info.height, info.xOff};
}
