// The Wayland driver's text: the same face and metrics as the X11 driver's Xft text on a real X
// server, and its ink where those metrics say.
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
    XftFont* XftFor(const TFont& font) {
        const int pixels = font.Height < 0 ? -font.Height : font.Height;
        return XftFontOpen(display_, DefaultScreen(display_), XFT_FAMILY, XftTypeString, font.Name.c_str(), XFT_FAMILY, XftTypeString,
                           "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, static_cast<double>(pixels), nullptr);
    }

    Xvfb xvfb_;
    Display* display_;
    FT_Library library_;
};

const TFont kFonts[] = {TFont{}, TFont{"DejaVu Serif", -16}, TFont{"MS Sans Serif", -13}};
const char* const kTexts[] = {"Hola", "X: 123  Y: -45", "gjpqy|", "Mouse \xc3\x9c\xc3\xa9 \xe2\x82\xac", "", " "};

TEST_F(GlyphFontTest, MetricsAreXftsForTheSameFont) {
    for (const TFont& font : kFonts) {
        XftFont* xft = XftFor(font);
        ASSERT_NE(xft, nullptr);
        GlyphFont glyphs(library_, font);
        EXPECT_EQ(glyphs.Ascent(), xft->ascent) << font.Name << " " << font.Height;
        EXPECT_EQ(glyphs.Descent(), xft->descent) << font.Name << " " << font.Height;
        for (const char* text : kTexts) {
            XGlyphInfo info;
            XftTextExtentsUtf8(display_, xft, reinterpret_cast<const FcChar8*>(text), static_cast<int>(std::strlen(text)), &info);
            const TextExtents extents = glyphs.Measure(text);
            EXPECT_EQ(extents.advance, info.xOff) << font.Name << " " << font.Height << " \"" << text << "\"";
            if (info.width == 0) continue;
            EXPECT_EQ(extents.x, info.x) << font.Name << " " << font.Height << " \"" << text << "\"";
            EXPECT_EQ(extents.y, info.y) << font.Name << " " << font.Height << " \"" << text << "\"";
            EXPECT_EQ(extents.width, info.width) << font.Name << " " << font.Height << " \"" << text << "\"";
            EXPECT_EQ(extents.height, info.height) << font.Name << " " << font.Height << " \"" << text << "\"";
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
