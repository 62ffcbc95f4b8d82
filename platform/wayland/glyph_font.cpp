// Matching, measuring and drawing a font's glyphs.
#include "glyph_font.h"

#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The next character of a UTF-8 text; a byte that starts no valid character stands for itself.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    // The lead byte's high bits give the count of continuation bytes. A byte below 0xC0 (ASCII, or
    // a stray continuation byte) takes none and is returned as it is.
    const auto byte = static_cast<unsigned char>(text[i++]);
    const int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    // A sequence cut short by the text's end yields its lead byte alone, with i already one past
    // it. Each of the remaining bytes then stands for itself on later calls.
    if (more == 0 || i + more > text.size()) return byte;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 more bytes.
    // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t character = byte & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // A byte that is not 10xxxxxx ends the attempt before i is moved past the continuation
        // bytes, so only the lead byte is consumed.
        if ((next & 0xC0) != 0x80) return byte;
        character = character << 6 | (next & 0x3F);
    }
    i += more;
    return character;
}

// A glyph bitmap's coverage of one pixel, 0..255.
unsigned Coverage(const FT_Bitmap& bitmap, unsigned row, unsigned column) {
    // The pitch is the byte length of one bitmap row, so rows are found through it rather than
    // through the width.
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    // A monochrome bitmap packs eight pixels a byte, most significant bit first. A set bit counts
    // as full coverage, 255, so both modes feed the same blending.
    return bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[column / 8] >> (7 - column % 8)) & 1) * 255 : line[column];
}

bool PatternBool(FcPattern* pattern, const char* object, bool otherwise) {
    FcBool value;
    return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch ? value != FcFalse : otherwise;
}

}  // namespace

GlyphFont::GlyphFont(FT_Library library, const TFont& font, SurfaceScale scale) {
    const double pixels = scale.FontPixels(font.Height);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
    // The second family is the fallback fontconfig weighs after the font's own name.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The request pattern is no longer needed once matched; only match is read from here on.
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    // The requested size stands unless the matched pattern states its own pixel size.
    double size = pixels;
    if (match) {
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &size);
    }
    // No file, or a face FreeType cannot open, throws; match is destroyed first, and no face is
    // left to free.
    if (!file || FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face_) != 0) {
        if (match) FcPatternDestroy(match);
        std::ostringstream message;
        message << "no font for \"" << font.Name << "\" at " << pixels << " pixels";
        throw Exception(message.str());
    }
    // With 72 dpi a point is a pixel, so the size is given in 26.6 fixed point, rounded: 13.5
    // pixels becomes 864.
    FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(size * 64 + 0.5), 0, 72, 72);
    FcCharSet* characters = nullptr;
    // The set is copied because match is destroyed below; without one in the pattern, it is
    // computed from the face itself.
    characters_ = FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch ? FcCharSetCopy(characters)
                                                                                           : FcFreeTypeCharSet(face_, nullptr);

    // The hinting and antialiasing fontconfig chose, turned into FreeType's flags as Xft does.
    const bool antialias = PatternBool(match, FC_ANTIALIAS, true), hinting = PatternBool(match, FC_HINTING, true);
    // The hint style stays full when the pattern does not say.
    int hintStyle = FC_HINT_FULL;
    FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
    loadFlags_ = FT_LOAD_DEFAULT;
    if (!antialias) loadFlags_ |= FT_LOAD_MONOCHROME;
    // Hinting off, or a style of none, turns it off entirely; slight and medium styles, only when
    // antialiased, ask for light hinting.
    if (!hinting || hintStyle == FC_HINT_NONE)
        loadFlags_ |= FT_LOAD_NO_HINTING;
    else if (antialias && (hintStyle == FC_HINT_SLIGHT || hintStyle == FC_HINT_MEDIUM))
        loadFlags_ |= FT_LOAD_TARGET_LIGHT;
    if (!PatternBool(match, FC_EMBEDDED_BITMAP, true)) loadFlags_ |= FT_LOAD_NO_BITMAP;
    if (PatternBool(match, FC_AUTOHINT, false)) loadFlags_ |= FT_LOAD_FORCE_AUTOHINT;
    renderMode_ = antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    FcPatternDestroy(match);

    // The metrics are 26.6 fixed point, and the shifts drop the fraction. The descender is
    // negative and is negated, so a descender of -200 gives a descent of 4.
    ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
    descent_ = static_cast<int>(-(face_->size->metrics.descender >> 6));
}

GlyphFont::~GlyphFont() {
    FcCharSetDestroy(characters_);
    FT_Done_Face(face_);
}

GlyphFont::Glyph* GlyphFont::Load(char32_t character) const {
    auto found = glyphs_.find(character);
    if (found == glyphs_.end()) {
        std::optional<Glyph> made;
        // A character outside the charset gets glyph index 0, the face's missing-glyph box,
        // whatever the face's own map would give.
        const FT_UInt index = FcCharSetHasChar(characters_, character) ? FcFreeTypeCharIndex(face_, character) : 0;
        if (FT_Load_Glyph(face_, index, loadFlags_) == 0 && FT_Render_Glyph(face_->glyph, renderMode_) == 0) {
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            made.emplace();
            // Top is negated so that the bitmap's top lies below the pen when positive, matching
            // the canvas's downward y.
            made->left = slot->bitmap_left, made->top = -slot->bitmap_top;
            made->width = static_cast<int>(bitmap.width), made->height = static_cast<int>(bitmap.rows);
            // The advance is rounded to the nearest pixel: 600 in 26.6 gives (600 + 32) >> 6 = 9.
            made->advance = static_cast<int>((slot->advance.x + 32) >> 6);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column) made->coverage.push_back(static_cast<unsigned char>(Coverage(bitmap, row, column)));
        }
        // A failed render is kept as empty too, so that character is never tried again.
        found = glyphs_.emplace(character, std::move(made)).first;
    }
    // Pointers into an unordered_map's elements survive later insertions. This lets Draw hold
    // Glyph pointers while loading further characters.
    return found->second ? &*found->second : nullptr;
}

// Floored to whole pixels; Widths uses it for every byte of a character of several bytes.
int GlyphFont::MaxAdvance() const { return static_cast<int>(face_->size->metrics.max_advance >> 6); }

TextExtents GlyphFont::Measure(std::string_view text) const {
    // The ink's box relative to the origin, y downwards, and the pen's advance.
    int left = 0, top = 0, right = 0, bottom = 0, pen = 0;
    bool inked = false;
    for (std::size_t i = 0; i < text.size();) {
        const Glyph* glyph = Load(NextCharacter(text, i));
        // A character the face cannot render adds neither ink nor advance.
        if (!glyph) continue;
        // Blank glyphs such as a space only move the pen, so they never widen the ink box.
        if (glyph->width > 0 && glyph->height > 0) {
            const int gl = pen + glyph->left, gt = glyph->top;
            if (!inked) left = gl, top = gt, right = gl + glyph->width, bottom = gt + glyph->height;
            left = std::min(left, gl), top = std::min(top, gt);
            right = std::max(right, gl + glyph->width), bottom = std::max(bottom, gt + glyph->height);
            inked = true;
        }
        pen += glyph->advance;
    }
    TextExtents extents;
    extents.advance = pen;
    // The ink box is turned around to offsets from the origin: ink starting one pixel left of the
    // origin gives x = 1. Text without ink keeps TextExtents' own values for the box, with only
    // the advance set.
    if (inked) extents.x = -left, extents.y = -top, extents.width = right - left, extents.height = bottom - top;
    return extents;
}

// The glyphs' coverages are added up first, as the X server adds glyphs into one mask for a
// text, and the colour is then laid on through that mask: where two glyphs' ink overlaps, it is
// blended once, at their summed coverage. Glyphs are laid in runs whose bitmaps share columns, each
// run through its own mask, a glyph alone as it is; a glyph that reaches back into the columns of
// a run before its own makes the whole text one run.
void GlyphFont::Draw(PixelCanvas& canvas, TColor color, int x, int baseline, std::string_view text) const {
    // The members are reused between calls so that each text does not allocate anew.
    placed_.clear();
    int left = 0, top = 0, right = 0, bottom = 0;  // the box around the bitmaps
    int before = 0;                                // the right edge of the runs before the last one
    bool tangled = false;
    for (std::size_t i = 0; i < text.size();) {
        Glyph* glyph = Load(NextCharacter(text, i));
        if (!glyph) continue;
        if (glyph->width > 0 && glyph->height > 0) {
            const Placed at{glyph, x + glyph->left, baseline + glyph->top};
            if (placed_.empty()) left = at.left, top = at.top, right = at.left, bottom = at.top, before = at.left;
            // A glyph that starts at or past every column so far opens a new run, so before moves
            // to the right edge of all the runs before it.
            if (at.left >= right) before = right;
            // For example, glyphs at columns [0,5), [4,9), [10,12) and then one from 8 are
            // tangled. The last reaches into the run that ended at 9.
            tangled = tangled || at.left < before;
            left = std::min(left, at.left), top = std::min(top, at.top);
            right = std::max(right, at.left + glyph->width), bottom = std::max(bottom, at.top + glyph->height);
            placed_.push_back(at);
        }
        x += glyph->advance;
    }
    // Text with no inked glyph touches no pixel and records no damage.
    if (placed_.empty()) return;
    const std::uint32_t pixel = PixelOf(color);
    if (tangled) {
        LaySummed(canvas, 0, placed_.size(), left, right, pixel);
    } else {
        for (std::size_t first = 0; first < placed_.size();) {
            std::size_t end = first + 1;
            int runLeft = placed_[first].left, runRight = runLeft + placed_[first].glyph->width;
            // A glyph joins the run while it starts left of the run's right edge so far, which
            // grows as glyphs join.
            for (; end < placed_.size() && placed_[end].left < runRight; ++end)
                runLeft = std::min(runLeft, placed_[end].left), runRight = std::max(runRight, placed_[end].left + placed_[end].glyph->width);
            // A glyph alone needs no mask, and can use its cached laid pixels.
            if (end == first + 1)
                LayOn(canvas, placed_[first], pixel);
            else
                LaySummed(canvas, first, end, runLeft, runRight, pixel);
            first = end;
        }
    }
    // The whole box around the bitmaps is recorded as damage and as drawn on. This keeps the
    // canvas's plain-rectangle knowledge true after the text.
    canvas.Touched(left, top, right, bottom);
}

namespace {

// The colours and backgrounds that shades and a glyph's pixels are kept for: the memo's and the
// labels' few.
constexpr std::size_t kLaidKept = 4;

}  // namespace

const GlyphFont::Shades& GlyphFont::ShadesFor(std::uint32_t pixel, std::uint32_t background) const {
    // Entries are found by pixel and background together; a hit does not move its entry, so the
    // oldest made is the first dropped.
    auto found = std::find_if(shades_.begin(), shades_.end(), [&](const Shades& s) { return s.pixel == pixel && s.background == background; });
    if (found != shades_.end()) return *found;
    if (shades_.size() == kLaidKept) shades_.erase(shades_.begin());
    Shades& made = shades_.emplace_back(Shades{pixel, background, {}});
    // All 256 coverages are blended once, so each later pixel is one table lookup.
    for (unsigned coverage = 0; coverage < made.of.size(); ++coverage) made.of[coverage] = Blended(pixel, background, coverage);
    return made;
}

void GlyphFont::LayOn(PixelCanvas& canvas, const Placed& at, std::uint32_t pixel) const {
    Glyph& glyph = *at.glyph;
    // Only a background of one known colour, with nothing drawn on it since, lets precomputed
    // pixels replace blending.
    const std::optional<std::uint32_t> background = canvas.PlainPixel(at.left, at.top, at.left + glyph.width, at.top + glyph.height);
    if (!background) {
        // Otherwise each row is blended over whatever lies there, and Blend skips zero coverage.
        for (int row = 0; row < glyph.height; ++row)
            canvas.Blend(at.left, at.top + row, &glyph.coverage[static_cast<std::size_t>(row) * glyph.width], glyph.width, pixel);
        return;
    }
    auto laid = std::find_if(glyph.laid.begin(), glyph.laid.end(), [&](const Laid& l) { return l.pixel == pixel && l.background == *background; });
    if (laid == glyph.laid.end()) {
        // Each glyph keeps at most kLaidKept colour and background pairs, the oldest dropped
        // first.
        if (glyph.laid.size() == kLaidKept) glyph.laid.erase(glyph.laid.begin());
        // The returned reference is used at once, before any other ShadesFor call can change
        // shades_.
        const Shades& shades = ShadesFor(pixel, *background);
        Laid made{pixel, *background, std::vector<std::uint32_t>(glyph.coverage.size())};
        std::transform(glyph.coverage.begin(), glyph.coverage.end(), made.pixels.begin(), [&](unsigned char c) { return shades.of[c]; });
        laid = glyph.laid.insert(glyph.laid.end(), std::move(made));
    }
    // Copy clips to the painted area, so a glyph near the clip's edge is cut rather than refused.
    canvas.Copy(at.left, at.top, laid->pixels.data(), glyph.width, glyph.height);
}

// On a plain background the summed coverages are shades of the colour on it, copied.
void GlyphFont::LaySummed(PixelCanvas& canvas, std::size_t first, std::size_t end, int left, int right, std::uint32_t pixel) const {
    int top = placed_[first].top, bottom = top;
    for (std::size_t i = first; i < end; ++i)
        top = std::min(top, placed_[i].top), bottom = std::max(bottom, placed_[i].top + placed_[i].glyph->height);
    // The mask spans the run's columns from left to right and the rows of its tallest reach.
    const int width = right - left;
    // Zeroed so that uncovered pixels inside the box, and gaps between glyphs, lay nothing.
    mask_.assign(static_cast<std::size_t>(width) * (bottom - top), 0);
    for (std::size_t i = first; i < end; ++i) {
        const Placed& at = placed_[i];
        for (int row = 0; row < at.glyph->height; ++row) {
            const unsigned char* coverage = &at.glyph->coverage[static_cast<std::size_t>(row) * at.glyph->width];
            unsigned char* sum = &mask_[static_cast<std::size_t>(at.top - top + row) * width + (at.left - left)];
            // The first glyph's coverages are the sums so far.
            if (i == first)
                std::copy_n(coverage, at.glyph->width, sum);
            else
                for (int column = 0; column < at.glyph->width; ++column) sum[column] = static_cast<unsigned char>(std::min(255, sum[column] + coverage[column]));
        }
    }
    // On a plain background the whole box is replaced, zero-coverage pixels included. These pixels
    // become that background's colour, which is what lies there already.
    if (const std::optional<std::uint32_t> background = canvas.PlainPixel(left, top, right, bottom)) {
        const Shades& shades = ShadesFor(pixel, *background);
        block_.resize(mask_.size());
        std::transform(mask_.begin(), mask_.end(), block_.begin(), [&](unsigned char c) { return shades.of[c]; });
        canvas.Copy(left, top, block_.data(), width, bottom - top);
        return;
    }
    // Elsewhere each mask row is blended, so pixels the glyphs leave uncovered stay as they are.
    for (int row = 0; row < bottom - top; ++row) canvas.Blend(left, top + row, &mask_[static_cast<std::size_t>(row) * width], width, pixel);
}
