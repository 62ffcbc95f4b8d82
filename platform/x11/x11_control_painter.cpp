// The controls' look on an X drawable.
#include "x11_control_painter.h"

void X11ControlPainter::Fill(TColor color, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    XSetFunction(connection_.display, gc_, GXcopy);
    XSetForeground(connection_.display, gc_, connection_.Pixel(color));
    XFillRectangle(connection_.display, drawable_, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11ControlPainter::Text(const TFont& font, TColor color, int x, int top, std::string_view text) {
    XftFont* xft = connection_.Font(font);
    XftDrawStringUtf8(text_, connection_.TextColor(color), xft, x, top + xft->ascent, reinterpret_cast<const FcChar8*>(text.data()),
                      static_cast<int>(text.size()));
}

TextExtents X11ControlPainter::Measure(const TFont& font, std::string_view text) {
    XGlyphInfo info;
    XftTextExtentsUtf8(connection_.display, connection_.Font(font), reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &info);
    return {info.x, info.y, info.width, info.height, info.xOff};
}
