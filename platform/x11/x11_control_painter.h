// The controls' look painted on an X drawable: fills through a GC, text through Xft.
#pragma once

#include "connection.h"
#include "control_look.h"

class X11ControlPainter : public ControlPainter {
public:
    // Paints on drawable, whose text-drawing context is text, with gc (its clip is the caller's).
    X11ControlPainter(Connection& connection, Drawable drawable, XftDraw* text, GC gc)
        : connection_(connection), drawable_(drawable), text_(text), gc_(gc) {}

    void Fill(TColor color, int x, int y, int width, int height) override;
    void Text(const TFont& font, TColor color, int x, int top, std::string_view text) override;
    int Ascent(const TFont& font) override { return connection_.Font(font)->ascent; }
    int Descent(const TFont& font) override { return connection_.Font(font)->descent; }
    TextExtents Measure(const TFont& font, std::string_view text) override;
    const CharWidths& Widths(const TFont& font) override { return connection_.Widths(connection_.Font(font)); }

private:
    Connection& connection_;
    Drawable drawable_;
    XftDraw* text_;
    GC gc_;
};
