// The X11 painter's text, which goes to the server as glyphs looked up once where it is ASCII,
// shows exactly what Xft draws from the same text as UTF-8, and measures as Xft measures it.
// clang-format off: Xlib's macros break GoogleTest's headers when they come first.
#include <gtest/gtest.h>
#include "x11_control_painter.h"
// clang-format on

#include <cstdlib>
#include <string>
#include <vector>

#include "xvfb.h"

namespace {

// Texts where glyphs looked up once could differ from Xft's own decoding and look-ups.
struct TextCase {
    const char* name;
    std::string text;
    bool inked = true;  // whether it shows anything
};

const TextCase kTexts[] = {
    {"record", "Mouse: num 1, usFlags=0000 ulButtons=0000 lLastX=0005 lLastY=fffffffd"},
    {"glyphs whose ink overlaps", "Virtual core pointer fj"},
    {"control characters the face may lack", "Tab\there\r\x01\x1f\x7f end"},
    {"a NUL byte", std::string("before\0after", 12)},
    {"ASCII and other characters", "Maus \xc3\x9c\xc3\xa9 \xe2\x82\xac jq"},
    {"a character of several bytes last", "end \xe2\x82\xac"},
    {"bytes that are not UTF-8", "ab\xff cd"},
    {"longer than a run of glyphs", std::string(150, 'W') + std::string(150, 'i')},
    {"spaces around a word", "  ab  "},
    {"a single space", " ", false},
    {"nothing", "", false},
};

const TFont kFonts[] = {TFont{}, TFont{.Name = "DejaVu Serif", .Height = -16}, TFont{.Name = "Noto Sans", .Height = -13}};
const SurfaceScale kScales[] = {SurfaceScale{}, SurfaceScale::In120ths(180), SurfaceScale::In120ths(240)};

constexpr TColor kBackground = clWhite, kInk = clBlack;
constexpr int kWidth = 2000, kHeight = 30;  // in units, enough for the longest text at 1×
constexpr int kLeft = 3, kTop = 4;          // where the text stands

class X11ControlPainterTest : public ::testing::Test {
protected:
    // The pixels of a picture of kWidth × kHeight units at a scale, drawn on its background by draw.
    template <class Draw>
    std::vector<unsigned long> Picture(SurfaceScale scale, Draw draw) {
        Display* display = connection_.display;
        const ScaledArea area(scale, kWidth, kHeight);
        const auto width = static_cast<unsigned>(area.x.Pixels()), height = static_cast<unsigned>(area.y.Pixels());
        const Pixmap pixmap =
            XCreatePixmap(display, connection_.Root(), width, height, static_cast<unsigned>(DefaultDepth(display, connection_.screen)));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XftDraw* text =
            XftDrawCreate(display, pixmap, DefaultVisual(display, connection_.screen), DefaultColormap(display, connection_.screen));
        X11ControlPainter painter(connection_, pixmap, text, gc, area);
        painter.Fill(kBackground, 0, 0, kWidth, kHeight);
        draw(painter, text, area);
        XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
        XDestroyImage(image);
        XftDrawDestroy(text);
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        return pixels;
    }

    // Xft's extents of UTF-8 text in a font.
    TextExtents Utf8Extents(XftFont* font, const std::string& text) {
        XGlyphInfo info;
        XftTextExtentsUtf8(connection_.display, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()), &info);
        return {info.x, info.y, info.width, info.height, info.xOff};
    }

    Xvfb xvfb_;
    const int displaySet_ = setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    Connection connection_;
};

std::string Describe(const TextExtents& e) {
    return std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.width) + "x" + std::to_string(e.height) + " +" +
           std::to_string(e.advance);
}

std::string CaseName(const TextCase& text, const TFont& font, SurfaceScale scale) {
    return std::string(text.name) + ", " + font.Name + " " + std::to_string(-font.Height) + " at " + std::to_string(scale.Value()) + "/120";
}

// Each text in each face at each scale, painted by the painter and drawn from UTF-8 by Xft at the
// same origin (the baseline where the font's 1× ascent puts it, the glyphs at the scale).
TEST_F(X11ControlPainterTest, TextIsWhatXftDrawsFromUtf8) {
    for (SurfaceScale scale : kScales)
        for (const TFont& font : kFonts)
            for (const TextCase& text : kTexts) {
                const std::vector<unsigned long> painted = Picture(scale, [&](X11ControlPainter& painter, XftDraw*, const ScaledArea&) {
                    painter.Text(font, kInk, kLeft, kTop, text.text);
                });
                const std::vector<unsigned long> drawn = Picture(scale, [&](X11ControlPainter&, XftDraw* draw, const ScaledArea& area) {
                    XftDrawStringUtf8(draw, connection_.TextColor(kInk), connection_.Font(font, scale), area.x.Edge(kLeft),
                                      area.y.Edge(kTop + connection_.Font(font)->ascent),
                                      reinterpret_cast<const FcChar8*>(text.text.data()), static_cast<int>(text.text.size()));
                });
                ASSERT_EQ(painted.size(), drawn.size());
                std::size_t differing = 0, inked = 0;
                for (std::size_t i = 0; i < painted.size(); ++i) {
                    differing += painted[i] != drawn[i];
                    inked += painted[i] != painted.front();
                }
                EXPECT_EQ(differing, 0u) << CaseName(text, font, scale);
                EXPECT_EQ(inked > 0, text.inked) << CaseName(text, font, scale);
            }
}

// Measured at 1× as Xft measures the UTF-8 text, widened at a scale to the ink of the text at
// the scale as Xft measures it.
TEST_F(X11ControlPainterTest, TextMeasuresAsXftMeasuresUtf8) {
    for (SurfaceScale scale : kScales)
        for (const TFont& font : kFonts)
            for (const TextCase& text : kTexts) {
                const ScaledArea area(scale, kWidth, kHeight);
                X11ControlPainter painter(connection_, connection_.Root(), nullptr, nullptr, area);
                const TextExtents unit = Utf8Extents(connection_.Font(font), text.text);
                const TextExtents expected =
                    scale.IsOne() ? unit : LayoutExtents(unit, Utf8Extents(connection_.Font(font, scale), text.text), scale);
                EXPECT_EQ(Describe(painter.Measure(font, text.text)), Describe(expected)) << CaseName(text, font, scale);
            }
}

}  // namespace
