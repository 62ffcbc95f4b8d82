// The controls' look on the canvas in memory.
#include "canvas_painter.h"

namespace {

FT_Library StartFreeType() {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) throw Exception("FreeType did not start");
    return library;
}

}  // namespace

GlyphFonts::GlyphFonts()
    : library_(StartFreeType()),
      fonts_([this](const TFont& font, SurfaceScale scale) { return new GlyphFont(library_, font, scale); },
             [](GlyphFont* font) { delete font; }) {}

// The faces go before the library that made them.
GlyphFonts::~GlyphFonts() {
    fonts_.Clear();
    FT_Done_FreeType(library_);
}

const CharWidths& GlyphFonts::Widths(const TFont& font) {
    const GlyphFont& glyphs = Font(font);
    auto [table, made] = widths_.try_emplace(&glyphs);
    if (made)
        for (int i = 0; i < 256; ++i) {
            const char character = static_cast<char>(i);
            table->second[i] = i < 0x80 ? glyphs.Measure({&character, 1}).advance : glyphs.MaxAdvance();
        }
    return table->second;
}

CanvasPainter::CanvasPainter(PixelCanvas& canvas, GlyphFonts& fonts, const ScaledArea& area, PixelRect clip)
    : canvas_(canvas), fonts_(fonts), area_(area) {
    canvas_.SetClip(clip);
}

void CanvasPainter::Fill(TColor color, int x, int y, int width, int height) {
    const PixelRect box = area_.Box(x, y, width, height);
    canvas_.Fill(color, box.x, box.y, box.width, box.height);
}

// The baseline where the font's 1× ascent puts it, the glyphs rendered at the scale.
void CanvasPainter::Text(const TFont& font, TColor color, int x, int top, std::string_view text) {
    const int baseline = area_.y.Edge(top + fonts_.Font(font).Ascent());
    fonts_.Font(font, area_.scale).Draw(canvas_, color, area_.x.Edge(x), baseline, text);
}

// At an integer scale every edge is its units times the scale, so moved rows are the rows.
bool CanvasPainter::ScrollUp(int x, int y, int width, int height, int distance) {
    return area_.scale.Integral() && canvas_.ScrollUp(area_.Box(x, y, width, height), area_.scale.Pixels(distance));
}

TextExtents CanvasPainter::Measure(const TFont& font, std::string_view text) {
    const TextExtents unit = fonts_.Font(font).Measure(text);
    return area_.scale.IsOne() ? unit : LayoutExtents(unit, fonts_.Font(font, area_.scale).Measure(text), area_.scale);
}
