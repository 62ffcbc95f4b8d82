// A toolkit font for the canvas in memory: the face that fontconfig picks for it as the X11
// driver's Xft does (the font's name, else sans-serif, at its height in pixels at a scale), loaded and
// rendered by FreeType with the hinting and antialiasing that fontconfig says for it, and its
// glyphs blended onto the canvas as the X server's compositing blends Xft's. A character that
// fontconfig does not list for the face (control characters among them, whatever glyph the face
// maps them to) is drawn as Xft draws it: the face's glyph 0, its missing-glyph box.
#pragma once

#include <ft2build.h>

#include "control_look.h"
#include "graphics.h"
#include "pixel_canvas.h"
#include "surface_scale.h"
#include FT_FREETYPE_H

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class GlyphFont {
public:
    // Throws Exception naming the font when there is none.
    GlyphFont(FT_Library library, const TFont& font, SurfaceScale scale = {});
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // The widest advance of any of the face's glyphs, as Xft's max_advance_width.
    int MaxAdvance() const;

    // Texts are UTF-8; sizes are pixels.
    TextExtents Measure(std::string_view text) const;
    // Draws text with its baseline's origin at (x, baseline).
    void Draw(PixelCanvas& canvas, TColor color, int x, int baseline, std::string_view text) const;

private:
    // A glyph's pixels blended in a colour on a background of one colour.
    struct Laid {
        std::uint32_t pixel, background;
        std::vector<std::uint32_t> pixels;
    };
    // A character's glyph as rendered once: where its coverage bitmap stands relative to the pen
    // (y downwards), its coverages (0..255, row by row) and its advance; and its pixels on the
    // last few plain backgrounds it was drawn on, which are copied there rather than blended.
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0, advance = 0;
        std::vector<unsigned char> coverage;
        std::vector<Laid> laid;
    };
    // An inked glyph of a text, with where its bitmap's top left corner stands on the canvas.
    struct Placed {
        Glyph* glyph;
        int left, top;
    };
    // The character's glyph, rendered at its first use and kept; null when the face cannot.
    Glyph* Load(char32_t character) const;
    // A colour blended on a background at every coverage.
    struct Shades {
        std::uint32_t pixel, background;
        std::array<std::uint32_t, 256> of;
    };
    const Shades& ShadesFor(std::uint32_t pixel, std::uint32_t background) const;
    // Lays one glyph on the canvas: copied where the canvas is plain under it, else blended.
    void LayOn(PixelCanvas& canvas, const Placed& at, std::uint32_t pixel) const;
    // Lays glyphs whose bitmaps share columns through their summed coverages, from placed_[first]
    // to before placed_[end], within the box around them.
    void LaySummed(PixelCanvas& canvas, std::size_t first, std::size_t end, int left, int right, std::uint32_t pixel) const;

    FT_Face face_ = nullptr;
    FcCharSet* characters_ = nullptr;  // what the face has a glyph for, as fontconfig says
    FT_Int32 loadFlags_ = 0;
    FT_Render_Mode renderMode_ = FT_RENDER_MODE_NORMAL;
    int ascent_ = 0, descent_ = 0;
    // The memo repaints many rows at every frame: rendering each glyph anew cost a few times
    // the X11 driver's CPU a packet.
    mutable std::unordered_map<char32_t, std::optional<Glyph>> glyphs_;
    // The shades of the last few colours and backgrounds.
    mutable std::vector<Shades> shades_;
    // The text being drawn, kept to be reused.
    mutable std::vector<Placed> placed_;
    mutable std::vector<unsigned char> mask_;
    mutable std::vector<std::uint32_t> block_;
};
