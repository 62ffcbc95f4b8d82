// The controls' look painted on an X drawable: fills through a GC, text through Xft.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "connection.h"
#include "control_look.h"

class X11ControlPainter : public ControlPainter {
public:
    // Paints in the units of area (where they lie on drawable, at its scale) on drawable, whose
    // text-drawing context is text, with gc (its clip is the caller's; it draws with GXcopy, as
    // a GC made with none given does).
    X11ControlPainter(Connection& connection, Drawable drawable, XftDraw* text, GC gc, const ScaledArea& area)
        : connection_(connection), drawable_(drawable), text_(text), gc_(gc), area_(area) {}

    void Fill(TColor color, int x, int y, int width, int height) override;
    void Text(const TFont& font, TColor color, int x, int top, std::string_view text) override;
    int Ascent(const TFont& font) override { return FontsOf(font).unit->xft->ascent; }
    int Descent(const TFont& font) override { return FontsOf(font).unit->xft->descent; }
    TextExtents Measure(const TFont& font, std::string_view text) override;
    const CharWidths& Widths(const TFont& font) override { return connection_.Widths(*FontsOf(font).unit); }
    bool ScrollUp(int x, int y, int width, int height, int distance) override;
    bool Scaled() const override { return !area_.scale.IsOne(); }

private:
    // A toolkit font's fonts at 1×, which the layout measures with, and at the scale, which
    // draws. A paint asks for one font again and again: the last one's are kept.
    struct Fonts {
        String name;
        int height;
        Connection::LoadedFont* unit;
        Connection::LoadedFont* scaled;
    };
    const Fonts& FontsOf(const TFont& font);
    // Room for the glyphs of a text of ASCII; longer texts go as UTF-8.
    using GlyphRun = std::array<FT_UInt, 256>;
    // The glyphs of a text of ASCII, put into run; none for text with any other byte, or too long.
    static std::span<const FT_UInt> AsciiGlyphs(const Connection::LoadedFont& font, std::string_view text, GlyphRun& run);
    TextExtents Extents(Connection::LoadedFont& font, std::string_view text);

    Connection& connection_;
    Drawable drawable_;
    XftDraw* text_;
    GC gc_;
    const ScaledArea area_;
    std::optional<Fonts> fonts_;
};
