// The canvas in memory draws every pixel as the X11 canvas draws it on a real X server: thin
// lines in every direction (the half-way cases included), ellipses, copied and exclusive-or'ed,
// clipped at the picture's edges, at 1× and at other scales; and a scaled figure is its 1×
// pixels as blocks.
#include "pixel_canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "canvas.h"
#include "xvfb.h"

namespace {

constexpr int kSize = 48;

// The X11 canvas as the form's drawing surface, as the X11 form window offers it.
class X11Surface : public DrawingSurface {
public:
    X11Surface(Connection& connection, xcb_drawable_t drawable, const ScaledArea& area) : canvas_(connection, drawable, area) {}
    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override { canvas_.Line(pen, x0, y0, x1, y1); }
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override {
        canvas_.Ellipse(pen, brush, left, top, right, bottom);
    }

private:
    X11Canvas canvas_;
};

// One X pixmap of kSize × kSize units at a scale and the canvas in memory, drawn alike and compared.
class BothCanvases {
public:
    BothCanvases(Connection& connection, SurfaceScale scale)
        : connection_(connection),
          scale_(scale),
          pixels_(scale.Pixels(kSize)),
          pixmap_(xcb_generate_id(connection.xcb)),
          x11_((xcb_create_pixmap(connection.xcb, static_cast<uint8_t>(DefaultDepth(connection.display, connection.screen)), pixmap_,
                                  connection.Root(), static_cast<uint16_t>(pixels_), static_cast<uint16_t>(pixels_)),
                connection),
               pixmap_, ScaledArea(scale, kSize, kSize)) {}
    ~BothCanvases() { xcb_free_pixmap(connection_.xcb, pixmap_); }

    // Draws with both on a background of clBtnFace and returns the first pixel that differs, as
    // text, or "" when none does.
    std::string Difference(const std::function<void(DrawingSurface&)>& draw) {
        const xcb_rectangle_t whole = {0, 0, static_cast<uint16_t>(pixels_), static_cast<uint16_t>(pixels_)};
        const uint32_t values[] = {static_cast<uint32_t>(connection_.Pixel(clBtnFace))};
        xcb_gcontext_t gc = xcb_generate_id(connection_.xcb);
        xcb_create_gc(connection_.xcb, gc, pixmap_, XCB_GC_FOREGROUND, values);
        xcb_poly_fill_rectangle(connection_.xcb, pixmap_, gc, 1, &whole);
        xcb_free_gc(connection_.xcb, gc);
        draw(x11_);
        PixelCanvas memory(kSize, kSize, clBtnFace, scale_);
        draw(memory);
        xcb_flush(connection_.xcb);
        XImage* image = XGetImage(connection_.display, pixmap_, 0, 0, static_cast<unsigned>(pixels_), static_cast<unsigned>(pixels_), AllPlanes, ZPixmap);
        std::string difference;
        for (int y = 0; y < pixels_ && difference.empty(); ++y)
            for (int x = 0; x < pixels_ && difference.empty(); ++x) {
                auto drawn = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
                if (drawn != memory.Pixel(x, y)) {
                    std::ostringstream text;
                    text << std::hex << "at (" << std::dec << x << ", " << y << ") X draws " << std::hex << drawn << ", memory "
                         << memory.Pixel(x, y);
                    difference = text.str();
                }
            }
        XDestroyImage(image);
        return difference;
    }

private:
    Connection& connection_;
    const SurfaceScale scale_;
    const int pixels_;
    xcb_pixmap_t pixmap_;
    X11Surface x11_;
};

class PixelCanvasTest : public ::testing::TestWithParam<SurfaceScale> {
protected:
    Xvfb xvfb_;
    const int displaySet_ = setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    Connection connection_;
    BothCanvases canvases_{connection_, GetParam()};
};

// Lines from the centre to every point of two squares around it: every octant, and in each the
// lines whose true path passes half-way between two pixels (an even length along the major
// axis). Copied, and exclusive-or'ed over another copied line, which it crosses.
TEST_P(PixelCanvasTest, LinesInEveryDirection) {
    const int c = kSize / 2;
    for (int r : {12, 13})
        for (int i = -r; i <= r; ++i)
            for (auto [x, y] : {std::pair{c + i, c - r}, std::pair{c + i, c + r}, std::pair{c - r, c + i}, std::pair{c + r, c + i}}) {
                EXPECT_EQ(canvases_.Difference([&](DrawingSurface& s) {
                    s.Line({clRed, pmCopy}, c, c, x, y);
                }),
                          "")
                    << "copied line to (" << x << ", " << y << ")";
                EXPECT_EQ(canvases_.Difference([&](DrawingSurface& s) {
                    s.Line({clLime, pmCopy}, c - 3, c + 2, x, y);
                    s.Line({clFuchsia, pmXor}, c, c, x, y);
                }),
                          "")
                    << "exclusive-or'ed line to (" << x << ", " << y << ")";
            }
}

TEST_P(PixelCanvasTest, LinesClippedAtTheEdges) {
    const std::pair<int, int> ends[][2] = {
        {{-20, -7}, {30, 60}}, {{50, 3}, {-9, 40}}, {{kSize - 1, -30}, {kSize - 1, 70}}, {{-5, 0}, {100, 1}}};
    for (const auto& [from, to] : ends)
        EXPECT_EQ(canvases_.Difference([&](DrawingSurface& s) {
            s.Line({clBlue, pmXor}, from.first, from.second, to.first, to.second);
        }),
                  "")
            << "line from (" << from.first << ", " << from.second << ")";
}

// The markers' ellipses and others, whole and cut by the edges, over a line so that the
// exclusive-or shows.
TEST_P(PixelCanvasTest, Ellipses) {
    const int boxes[][4] = {{10, 10, 20, 20}, {5, 8, 12, 11},   {3, 3, 4, 4},   {0, 0, 2, 7},
                            {-4, 30, 7, 45},  {40, 40, 53, 50}, {9, 20, 40, 29}};
    for (auto [left, top, right, bottom] : boxes)
        for (TPenMode mode : {pmCopy, pmXor})
            EXPECT_EQ(canvases_.Difference([&](DrawingSurface& s) {
                s.Line({clGreen, pmCopy}, 0, 0, kSize, kSize);
                s.Ellipse({clRed, mode}, {clBlue}, left, top, right, bottom);
            }),
                      "")
                << "ellipse " << left << "," << top << "," << right << "," << bottom << (mode == pmXor ? " exclusive-or'ed" : " copied");
}

INSTANTIATE_TEST_SUITE_P(Scales, PixelCanvasTest,
                         ::testing::Values(SurfaceScale{}, SurfaceScale::In120ths(180), SurfaceScale::In120ths(240)),
                         [](const ::testing::TestParamInfo<SurfaceScale>& scale) { return "In120ths" + std::to_string(scale.param.Value()); });

// At a scale, the figures are the pixels they have at 1×, each the block between its edges:
// N × N at an integer scale N, 1 or 2 pixels a side at 1.5. A marker exclusive-or'ed twice
// leaves the picture as it was.
TEST(PixelCanvasScale, FiguresAreTheirOneTimesPixelsAsBlocks) {
    const std::function<void(DrawingSurface&)> figures[] = {
        [](DrawingSurface& s) { s.Line({clRed, pmCopy}, 3, 40, 30, 2); },
        [](DrawingSurface& s) { s.Line({clRed, pmCopy}, -10, -10, 60, 21); },
        [](DrawingSurface& s) {
            s.Line({clGreen, pmCopy}, 0, 0, kSize, kSize);
            s.Ellipse({clRed, pmXor}, {clBlue}, 9, 20, 40, 29);
            s.Line({clBlue, pmXor}, 2, kSize - 1, kSize - 1, 14);
        },
        [](DrawingSurface& s) {
            s.Line({clGreen, pmCopy}, 5, 30, 40, 8);
            for (int twice = 0; twice < 2; ++twice) s.Ellipse({clFuchsia, pmXor}, {clLime}, 20, 14, 27, 21);
        },
    };
    for (int value : {180, 240, 360}) {
        const SurfaceScale scale = SurfaceScale::In120ths(value);
        for (std::size_t i = 0; i < std::size(figures); ++i) {
            PixelCanvas unit(kSize, kSize, clBtnFace), scaled(kSize, kSize, clBtnFace, scale);
            figures[i](unit);
            figures[i](scaled);
            ASSERT_EQ(scaled.Width(), scale.Pixels(kSize));
            const ScaledArea& area = scaled.Area();
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    for (int py = area.y.Edge(y); py < area.y.Edge(y + 1); ++py)
                        for (int px = area.x.Edge(x); px < area.x.Edge(x + 1); ++px) wrong += scaled.Pixel(px, py) != unit.Pixel(x, y);
            EXPECT_EQ(wrong, 0) << "figure " << i << " at " << value << "/120";
        }
    }
}

}  // namespace

namespace {

// What each figure changes lies within the damage it reports, and that damage within the picture,
// in kMostRects rectangles at most however many figures are drawn.
TEST(PixelCanvasDamage, CoversEveryChangedPixel) {
    const std::function<void(DrawingSurface&)> figures[] = {
        [](DrawingSurface& s) { s.Line({clRed, pmXor}, 3, 40, 30, 2); },
        [](DrawingSurface& s) { s.Line({clRed, pmCopy}, -10, -10, 60, 20); },
        [](DrawingSurface& s) { s.Ellipse({clRed, pmXor}, {clBlue}, 40, 40, 53, 50); },
        [](DrawingSurface& s) { s.Ellipse({clRed, pmCopy}, {clBlue}, 5, 6, 17, 18); },
        [](DrawingSurface& s) {
            for (int i = 0; i < 3 * static_cast<int>(kMostRects); ++i) s.Line({clRed, pmCopy}, i % 40, i / 5, i % 40 + 3, i / 5 + 2);
        },
    };
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        PixelCanvas canvas(kSize, kSize, clWhite);
        figures[i](canvas);
        const std::vector<PixelRect> damage = canvas.TakeDamage();
        ASSERT_FALSE(damage.empty()) << "figure " << i;
        EXPECT_LE(damage.size(), kMostRects) << "figure " << i;
        for (const auto& rect : damage) {
            EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 && rect.x + rect.width <= kSize &&
                        rect.y + rect.height <= kSize)
                << "figure " << i;
        }
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (canvas.Pixel(x, y) == PixelOf(clWhite)) continue;
                bool covered = false;
                for (const auto& r : damage) covered = covered || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
                EXPECT_TRUE(covered) << "figure " << i << " changed (" << x << ", " << y << ") outside its damage";
            }
        EXPECT_TRUE(canvas.TakeDamage().empty()) << "figure " << i << ": damage taken twice";
    }
}

}  // namespace

namespace {

// Fills that continue the last rectangle of damage, below, above or beside it, make it longer:
// one rectangle to copy and to send.
TEST(PixelCanvasDamage, RectanglesThatContinueTheLastAreOne) {
    struct Case {
        const char* name;
        PixelRect first, second, both;
    };
    const Case cases[] = {
        {"below", {4, 5, 30, 10}, {4, 15, 30, 3}, {4, 5, 30, 13}},
        {"above", {4, 5, 30, 10}, {4, 2, 30, 3}, {4, 2, 30, 13}},
        {"right", {4, 5, 30, 10}, {34, 5, 6, 10}, {4, 5, 36, 10}},
        {"left", {4, 5, 30, 10}, {1, 5, 3, 10}, {1, 5, 33, 10}},
    };
    for (const Case& c : cases) {
        PixelCanvas canvas(kSize, kSize, clWhite);
        canvas.Fill(clRed, c.first.x, c.first.y, c.first.width, c.first.height);
        canvas.Fill(clBlue, c.second.x, c.second.y, c.second.width, c.second.height);
        const std::vector<PixelRect> damage = canvas.TakeDamage();
        ASSERT_EQ(damage.size(), 1u) << c.name;
        EXPECT_TRUE(damage[0].x == c.both.x && damage[0].y == c.both.y && damage[0].width == c.both.width && damage[0].height == c.both.height)
            << c.name << ": (" << damage[0].x << ", " << damage[0].y << ") " << damage[0].width << " x " << damage[0].height;
    }
    // Beside it but not along a whole side: two rectangles.
    PixelCanvas canvas(kSize, kSize, clWhite);
    canvas.Fill(clRed, 4, 5, 30, 10);
    canvas.Fill(clBlue, 4, 15, 29, 3);
    EXPECT_EQ(canvas.TakeDamage().size(), 2u);
}

// The controls' rectangles keep lines and ellipses out, as child windows do on X11: a line and
// an exclusive-or'ed ellipse across them leave them untouched and draw everywhere else as
// without them; fills and text still reach them.
TEST(PixelCanvasExclusion, FiguresLeaveTheControlsAlone) {
    const std::vector<PixelRect> controls = {{10, 12, 20, 9}, {30, 30, 6, 6}};
    const auto draw = [](DrawingSurface& s) {
        s.Line({clRed, pmCopy}, 0, 0, kSize, kSize);
        s.Line({clBlue, pmXor}, 2, kSize - 1, kSize - 1, 14);
        s.Ellipse({clLime, pmXor}, {clWhite}, 5, 5, 42, 40);
    };
    PixelCanvas free(kSize, kSize, clBtnFace), excluded(kSize, kSize, clBtnFace);
    excluded.ExcludeFromFigures(controls);
    draw(free);
    draw(excluded);
    int crossed = 0;  // pixels the figures would have drawn inside the controls
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool inControl = false;
            for (const PixelRect& r : controls) inControl = inControl || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            EXPECT_EQ(excluded.Pixel(x, y), inControl ? PixelOf(clBtnFace) : free.Pixel(x, y)) << "(" << x << ", " << y << ")";
            crossed += inControl && free.Pixel(x, y) != PixelOf(clBtnFace);
        }
    EXPECT_GT(crossed, 0) << "the figures cross no control";

    excluded.Fill(clBlack, 10, 12, 1, 1);
    EXPECT_EQ(excluded.Pixel(10, 12), PixelOf(clBlack));
    excluded.ExcludeFromFigures({});
    excluded.Line({clRed, pmCopy}, 10, 12, 20, 12);
    EXPECT_EQ(excluded.Pixel(15, 12), PixelOf(clRed)) << "after the exclusions are lifted";
}

// A fill that lies wholly outside the picture, or has no size, changes nothing and reports no
// damage.
TEST(PixelCanvasFill, OutsideThePictureOrEmptyChangesNothing) {
    const int fills[][4] = {{-10, 5, 5, 5}, {kSize + 3, 5, 4, 4}, {5, -10, 5, 5}, {5, kSize, 5, 5},
                            {5, 5, -1, 3},  {5, 5, 3, -1},        {5, 5, 0, 3},   {-20, -20, 3, 100}};
    for (auto [x, y, width, height] : fills) {
        PixelCanvas canvas(kSize, kSize, clWhite);
        canvas.Fill(clRed, x, y, width, height);
        EXPECT_TRUE(canvas.TakeDamage().empty()) << x << ", " << y << ", " << width << " x " << height;
        int changed = 0;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) changed += canvas.Pixel(column, row) != PixelOf(clWhite);
        EXPECT_EQ(changed, 0) << x << ", " << y << ", " << width << " x " << height;
    }
}

// The window's buffers take the canvas's pixels as they are, and show them only when they are
// opaque: whatever draws them (a fill, a glyph's blend of every coverage, a copied line, an
// exclusive-or'ed ellipse drawn twice, a scroll), every pixel stays opaque.
TEST(PixelCanvasPixels, StayOpaqueWhateverDrawsThem) {
    unsigned char coverages[256];
    for (int i = 0; i < 256; ++i) coverages[i] = static_cast<unsigned char>(i);
    const std::pair<const char*, std::function<void(PixelCanvas&)>> draws[] = {
        {"the background", [](PixelCanvas&) {}},
        {"a fill", [](PixelCanvas& canvas) { canvas.Fill(clRed, 3, 4, 20, 10); }},
        {"a blend", [&](PixelCanvas& canvas) { canvas.Blend(-100, 7, coverages, 256, PixelOf(clBlue)); }},
        {"a line", [](PixelCanvas& canvas) { canvas.Line({clGreen, pmCopy}, 0, 0, 40, 30); }},
        {"an exclusive-or'ed ellipse, twice",
         [](PixelCanvas& canvas) {
             for (int i = 0; i < 2; ++i) canvas.Ellipse({clRed, pmXor}, {clWhite}, 5, 5, 30, 25);
         }},
        {"a scroll", [](PixelCanvas& canvas) {
             canvas.Fill(clBlack, 0, 20, kSize, 5);
             canvas.ScrollUp({0, 0, kSize, kSize}, 7);
         }}};
    for (const auto& [name, draw] : draws) {
        PixelCanvas canvas(kSize, kSize, clBtnFace);
        draw(canvas);
        int clear = 0;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) clear += canvas.Row(row)[column] >> 24 != 0xFF;
        EXPECT_EQ(clear, 0) << name;
    }
}

}  // namespace
