// The controls' look on an X drawable.
#include "x11_control_painter.h"

#include <algorithm>
#include <limits>

void X11ControlPainter::Fill(TColor color, int x, int y, int width, int height) {
    const PixelBox box = area_.Box(x, y, width, height);
    if (box.width <= 0 || box.height <= 0) return;
    XSetForeground(connection_.display, gc_, connection_.Pixel(color));
    XFillRectangle(connection_.display, drawable_, gc_, box.x, box.y, static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
}

// The baseline where the font's 1× ascent puts it, the glyphs rendered at the scale. Xft draws
// UTF-8 as the glyphs it looks its characters up to, so a text of ASCII goes as the glyphs
// looked up once: the same pixels.
void X11ControlPainter::Text(const TFont& font, TColor color, int x, int top, std::string_view text) {
    if (text.empty()) return;
    const Fonts& fonts = FontsOf(font);
    const int left = area_.x.Edge(x), baseline = area_.y.Edge(top + fonts.unit->xft->ascent);
    XftColor* textColor = connection_.TextColor(color);
    GlyphRun run;
    if (const std::span<const FT_UInt> glyphs = AsciiGlyphs(*fonts.scaled, text, run); !glyphs.empty())
        XftDrawGlyphs(text_, textColor, fonts.scaled->xft, left, baseline, glyphs.data(), static_cast<int>(glyphs.size()));
    else
        XftDrawStringUtf8(text_, textColor, fonts.scaled->xft, left, baseline, reinterpret_cast<const FcChar8*>(text.data()),
                          static_cast<int>(text.size()));
}

// What the server cannot copy (parts of a window that are covered or off the screen) it reports
// to the drawable's owner as graphics exposures, to be painted again.
bool X11ControlPainter::ScrollUp(int x, int y, int width, int height, int distance) {
    if (!area_.scale.Integral()) return false;
    const PixelBox box = area_.Box(x, y, width, height);
    const int pixels = area_.scale.Pixels(distance);
    if (box.width <= 0 || box.height <= pixels) return true;
    XCopyArea(connection_.display, drawable_, drawable_, gc_, box.x, box.y + pixels, static_cast<unsigned>(box.width),
              static_cast<unsigned>(box.height - pixels), box.x, box.y);
    return true;
}

TextExtents X11ControlPainter::Measure(const TFont& font, std::string_view text) {
    const Fonts& fonts = FontsOf(font);
    const TextExtents unit = Extents(*fonts.unit, text);
    return area_.scale.IsOne() ? unit : LayoutExtents(unit, Extents(*fonts.scaled, text), area_.scale);
}

const X11ControlPainter::Fonts& X11ControlPainter::FontsOf(const TFont& font) {
    if (!fonts_ || fonts_->height != font.Height || fonts_->name != font.Name)
        fonts_ = Fonts{font.Name, font.Height, &connection_.Loaded(font), &connection_.Loaded(font, area_.scale)};
    return *fonts_;
}

std::span<const FT_UInt> X11ControlPainter::AsciiGlyphs(const Connection::LoadedFont& font, std::string_view text, GlyphRun& run) {
    if (text.size() > run.size()) return {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= font.asciiGlyphs.size()) return {};
        run[i] = font.asciiGlyphs[byte];
    }
    return {run.data(), text.size()};
}

// A text of ASCII's extents from each character's own, as Xft works out a run's: the union of
// the glyphs' ink, each at its pen position, the pen moved on by each glyph's advance.
TextExtents X11ControlPainter::Extents(Connection::LoadedFont& font, std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const std::array<XGlyphInfo, 128>& characters = connection_.AsciiExtents(font);
        int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right, x = 0, y = 0;
        for (char c : text) {
            const XGlyphInfo& glyph = characters[static_cast<unsigned char>(c)];
            left = std::min(left, x - glyph.x), top = std::min(top, y - glyph.y);
            right = std::max(right, x - glyph.x + glyph.width), bottom = std::max(bottom, y - glyph.y + glyph.height);
            x += glyph.xOff, y += glyph.yOff;
        }
        return {-left, -top, right - left, bottom - top, x};
    }
    XGlyphInfo info;
    XftTextExtentsUtf8(connection_.display, font.xft, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()), &info);
    return {info.x, info.y, info.width, info.height, info.xOff};
}
