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
      fonts_([this](const TFont& font) { return new GlyphFont(library_, font); }, [](GlyphFont* font) { delete font; }) {}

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

CanvasPainter::CanvasPainter(PixelCanvas& canvas, GlyphFonts& fonts, int originX, int originY, PixelRect clip)
    : canvas_(canvas), fonts_(fonts), originX_(originX), originY_(originY) {
    canvas_.SetClip(clip);
}

void CanvasPainter::Fill(TColor color, int x, int y, int width, int height) {
    canvas_.Fill(color, originX_ + x, originY_ + y, width, height);
}

void CanvasPainter::Text(const TFont& font, TColor color, int x, int top, std::string_view text) {
    const GlyphFont& glyphs = fonts_.Font(font);
    glyphs.Draw(canvas_, color, originX_ + x, originY_ + top + glyphs.Ascent(), text);
}
