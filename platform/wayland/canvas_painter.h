// The controls' look painted on the canvas in memory, with the Wayland driver's fonts.
#pragma once

#include <ft2build.h>

#include <map>

#include "control_look.h"
#include "font_cache.h"
#include "glyph_font.h"
#include "pixel_canvas.h"
#include FT_FREETYPE_H

// The Wayland driver's fonts: one FreeType library, a glyph font per toolkit font and scale,
// and each font's character widths, all made once and kept.
class GlyphFonts {
public:
    // Throws Exception when FreeType cannot start.
    GlyphFonts();
    ~GlyphFonts();
    GlyphFonts(const GlyphFonts&) = delete;
    GlyphFonts& operator=(const GlyphFonts&) = delete;

    const GlyphFont& Font(const TFont& font, SurfaceScale scale = {}) { return *fonts_.Get(font, scale); }
    // An ASCII character's own advance, and the font's widest for a byte of a character of
    // several bytes, so that a memo's row never overflows: the X11 driver's widths.
    const CharWidths& Widths(const TFont& font);

private:
    FT_Library library_ = nullptr;
    FontCache<GlyphFont*> fonts_;
    std::map<const GlyphFont*, CharWidths> widths_;
};

class CanvasPainter : public ControlPainter {
public:
    // Paints in the units of area (the form's client area, or a control's box in it) on the
    // canvas at its scale, and nothing outside clip (the canvas's pixels) while it lasts.
    CanvasPainter(PixelCanvas& canvas, GlyphFonts& fonts, const ScaledArea& area, PixelRect clip);
    ~CanvasPainter() override { canvas_.SetClip(std::nullopt); }
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

    void Fill(TColor color, int x, int y, int width, int height) override;
    void Text(const TFont& font, TColor color, int x, int top, std::string_view text) override;
    int Ascent(const TFont& font) override { return fonts_.Font(font).Ascent(); }
    int Descent(const TFont& font) override { return fonts_.Font(font).Descent(); }
    TextExtents Measure(const TFont& font, std::string_view text) override;
    const CharWidths& Widths(const TFont& font) override { return fonts_.Widths(font); }
    bool ScrollUp(int x, int y, int width, int height, int distance) override;
    bool Scaled() const override { return !area_.scale.IsOne(); }

private:
    PixelCanvas& canvas_;
    GlyphFonts& fonts_;
    const ScaledArea area_;
};
