// The Wayland driver's text: the same face and metrics as the X11 driver's Xft text on a real X
// server, at every scale, and its ink where those metrics say.
#include "glyph_font.h"

// clang-format off: Xlib's macros break GoogleTest's headers when they come first.
#include <gtest/gtest.h>
#include <X11/Xft/Xft.h>
// clang-format on

#include <cstring>

#include "xvfb.h"

namespace {

class GlyphFontTest : public ::testing::Test {
protected:
    GlyphFontTest() {
        display_ = XOpenDisplay(xvfb_.Display().c_str());
        FT_Init_FreeType(&library_);
    }
    ~GlyphFontTest() override {
        FT_Done_FreeType(library_);
        XCloseDisplay(display_);
    }
    // The font as the X11 driver opens it.
    XftFont* XftFor(const TFont& font, SurfaceScale scale) {
        return XftFontOpen(display_, DefaultScreen(display_), XFT_FAMILY, XftTypeString, font.Name.c_str(), XFT_FAMILY, XftTypeString,
                           "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, scale.FontPixels(font.Height), nullptr);
    }

    Xvfb xvfb_;
    Display* display_;
    FT_Library library_;
};

// Noto Sans maps control characters to glyphs of its own, which Xft does not use.
const TFont kFonts[] = {TFont{}, TFont{"DejaVu Serif", -16}, TFont{"MS Sans Serif", -13}, TFont{"Noto Sans", -13}};
const char* const kTexts[] = {"Hola", "X: 123  Y: -45", "gjpqy|", "Mouse \xc3\x9c\xc3\xa9 \xe2\x82\xac", "", " ", "a\tb\r\x01\x7f"};

TEST_F(GlyphFontTest, MetricsAreXftsForTheSameFont) {
    for (int in120ths : {120, 180, 240})
        for (const TFont& font : kFonts) {
            const SurfaceScale scale = SurfaceScale::In120ths(in120ths);
            const std::string name = font.Name + " " + std::to_string(font.Height) + " at " + std::to_string(in120ths) + "/120";
            XftFont* xft = XftFor(font, scale);
            ASSERT_NE(xft, nullptr);
            GlyphFont glyphs(library_, font, scale);
            EXPECT_EQ(glyphs.Ascent(), xft->ascent) << name;
            EXPECT_EQ(glyphs.Descent(), xft->descent) << name;
            for (const char* text : kTexts) {
                XGlyphInfo info;
                XftTextExtentsUtf8(display_, xft, reinterpret_cast<const FcChar8*>(text), static_cast<int>(std::strlen(text)), &info);
                const TextExtents extents = glyphs.Measure(text);
                EXPECT_EQ(extents.advance, info.xOff) << name << " \"" << text << "\"";
                if (info.width == 0) continue;
                EXPECT_EQ(extents.x, info.x) << name << " \"" << text << "\"";
                EXPECT_EQ(extents.y, info.y) << name << " \"" << text << "\"";
                EXPECT_EQ(extents.width, info.width) << name << " \"" << text << "\"";
                EXPECT_EQ(extents.height, info.height) << name << " \"" << text << "\"";
            }
            XftFontClose(display_, xft);
        }
}

// Drawn text's ink lies within the box its extents give, at its origin, and the canvas reports it
// as damage.
TEST_F(GlyphFontTest, DrawsWithinItsExtents) {
    constexpr int kWidth = 160, kHeight = 30, kX = 3, kBaseline = 20;
    for (const TFont& font : kFonts)
        for (const char* text : kTexts) {
            GlyphFont glyphs(library_, font);
            const TextExtents box = glyphs.Measure(text);
            PixelCanvas canvas(kWidth, kHeight, clBtnFace);
            glyphs.Draw(canvas, clBlack, kX, kBaseline, text);
            const std::vector<PixelRect> damage = canvas.TakeDamage();
            bool inked = false;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    if (canvas.Pixel(x, y) == PixelOf(clBtnFace)) continue;
                    inked = true;
                    EXPECT_TRUE(x >= kX - box.x && x < kX - box.x + box.width && y >= kBaseline - box.y &&
                                y < kBaseline - box.y + box.height)
                        << font.Name << " \"" << text << "\" inked (" << x << ", " << y << ") outside its extents";
                    bool covered = false;
                    for (const auto& r : damage) covered = covered || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
                    EXPECT_TRUE(covered) << font.Name << " \"" << text << "\" (" << x << ", " << y << ") outside its damage";
                }
            EXPECT_EQ(inked, box.width > 0) << font.Name << " \"" << text << "\"";
        }
}

}  // namespace

namespace {

// Text on a fill made before the clip that now cuts through it: inside the clip, the pixels of
// the text drawn unclipped, and outside it the fill alone; the same where the text runs past the
// picture's edges. The text stands at every offset over a few glyphs' widths, so that the clip
// leaves every width of a glyph's rows.
TEST_F(GlyphFontTest, TextOnAFillDrawsNothingOutsideTheClip) {
    constexpr int kWidth = 60, kHeight = 20;
    const char* const text = "jMouse: num 1 Wyq";
    const PixelRect clip{9, 7, 30, 6};
    GlyphFont glyphs(library_, TFont{});
    for (int x = -3; x <= 20; ++x) {
        PixelCanvas whole(kWidth, kHeight, clBtnFace), clipped(kWidth, kHeight, clBtnFace);
        for (PixelCanvas* canvas : {&whole, &clipped}) {
            canvas->Fill(clWhite, 0, 0, kWidth, kHeight);
            if (canvas == &clipped) canvas->SetClip(clip);
            glyphs.Draw(*canvas, clBlack, x, 14, text);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int px = 0; px < kWidth; ++px) {
                const bool inside = px >= clip.x && y >= clip.y && px < clip.x + clip.width && y < clip.y + clip.height;
                EXPECT_EQ(clipped.Pixel(px, y), inside ? whole.Pixel(px, y) : PixelOf(clWhite)) << "text at " << x << ", (" << px << ", " << y << ")";
            }
    }
}

}  // namespace
