// The controls' look painted on an X drawable: fills through a GC, text through Xft.
#pragma once

#include "connection.h"
#include "control_look.h"

class X11ControlPainter : public ControlPainter {
public:
    // Paints in the units of area (where they lie on drawable, at its scale) on drawable, whose
    // text-drawing context is text, with gc (its clip is the caller's).
    X11ControlPainter(Connection& connection, Drawable drawable, XftDraw* text, GC gc, const ScaledArea& area)
        : connection_(connection), drawable_(drawable), text_(text), gc_(gc), area_(area) {}

    void Fill(TColor color, int x, int y, int width, int height) override;
    void Text(const TFont& font, TColor color, int x, int top, std::string_view text) override;
    int Ascent(const TFont& font) override { return connection_.Font(font)->ascent; }
    int Descent(const TFont& font) override { return connection_.Font(font)->descent; }
    TextExtents Measure(const TFont& font, std::string_view text) override;
    const CharWidths& Widths(const TFont& font) override { return connection_.Widths(connection_.Font(font)); }
    bool ScrollUp(int x, int y, int width, int height, int distance) override;
    bool Scaled() const override { return !area_.scale.IsOne(); }

private:
    TextExtents Extents(XftFont* font, std::string_view text);

    Connection& connection_;
    Drawable drawable_;
    XftDraw* text_;
    GC gc_;
    const ScaledArea area_;
};
