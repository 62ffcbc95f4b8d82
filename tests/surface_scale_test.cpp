// The arithmetic of scales: a desktop's resolution as a scale, units as pixels rounded half away
// from zero, an extent's edges counted from its nearer end, and a text's box for laying out.
#include "surface_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DpiCase {
    double dpi;
    int in120ths;
};

TEST(SurfaceScale, FromADesktopsResolution) {
    const DpiCase cases[] = {{96, 120},   {192, 240}, {144, 180}, {120, 150}, {288, 360}, {384, 480},
                             {1000, 480}, {48, 120},  {0, 120},   {-96, 120}, {97, 121}};
    for (auto [dpi, in120ths] : cases) EXPECT_EQ(SurfaceScale::FromDpi(dpi).Value(), in120ths) << dpi << " dpi";
    EXPECT_EQ(SurfaceScale::In120ths(60).Value(), 120);
    EXPECT_EQ(SurfaceScale::In120ths(600).Value(), 480);
}

struct PixelsCase {
    int in120ths, units, pixels;
};

// A window's size in pixels at a fractional scale, as the fractional scale protocol asks: 100
// units at 1.5 are 150 pixels; halves away from zero.
TEST(SurfaceScale, UnitsAsPixels) {
    const PixelsCase cases[] = {{120, 316, 316}, {240, 316, 632}, {180, 100, 150}, {180, 1, 2}, {180, 3, 5},   {180, 316, 474},
                                {180, -1, -2},   {150, 2, 3},     {150, 1, 1},     {144, 5, 6}, {360, -3, -9}, {240, 0, 0}};
    for (auto [in120ths, units, pixels] : cases)
        EXPECT_EQ(SurfaceScale::In120ths(in120ths).Pixels(units), pixels) << units << " units at " << in120ths << "/120";
}

// A pointer's position in pixels lies in the unit that holds it.
TEST(SurfaceScale, PixelsAsTheUnitThatHoldsThem) {
    const PixelsCase cases[] = {{240, 0, 0}, {240, 1, 2}, {240, 0, 1},   {240, 157, 315},
                                {180, 1, 2}, {180, 2, 3}, {180, -1, -1}, {120, 37, 37}};
    for (auto [in120ths, unit, pixel] : cases)
        EXPECT_EQ(SurfaceScale::In120ths(in120ths).UnitAt(pixel), unit) << "pixel " << pixel << " at " << in120ths << "/120";
}

struct EdgesCase {
    const char* name;
    int in120ths, units;
    std::vector<int> widths;  // of each unit, in pixels, from the first
};

// The width of each unit of an extent: at an integer scale all alike; at a fractional one they
// mirror each other from the two ends, whatever the extent's length.
TEST(ScaledAxis, EdgesCountFromTheNearerEnd) {
    const EdgesCase cases[] = {
        {"even at 1.5", 180, 10, {2, 1, 2, 1, 2, 1, 1, 2, 1, 2}},
        {"odd at 1.5", 180, 7, {2, 1, 2, 1, 2, 1, 2, 2}},
        {"at 1.25", 150, 6, {1, 2, 1, 1, 2, 1}},
        {"at 2", 240, 5, {2, 2, 2, 2, 2}},
        {"at 3", 360, 3, {3, 3, 3}},
    };
    for (const EdgesCase& c : cases) {
        const ScaledAxis axis(SurfaceScale::In120ths(c.in120ths), c.units, 7);
        std::vector<int> widths;
        for (int e = 0; e < c.units; ++e) widths.push_back(axis.Edge(e + 1) - axis.Edge(e));
        if (c.units == 7) widths.push_back(axis.Edge(8) - axis.Edge(7));  // one past the end, as a line off the edge
        EXPECT_EQ(widths, c.widths) << c.name;
        EXPECT_EQ(axis.Edge(0), 7) << c.name;
        EXPECT_EQ(axis.Edge(c.units), 7 + axis.Pixels()) << c.name;
    }
}

// A control's box within the form starts where its edge lands, and its own edges count from its
// own ends.
TEST(ScaledArea, PartsStartOnTheirParentsEdges) {
    const ScaledArea form(SurfaceScale::In120ths(180), 316, 483);
    const ScaledArea memo = form.Part(7, 9, 185, 60);
    EXPECT_EQ(memo.x.Start(), form.x.Edge(7));
    EXPECT_EQ(memo.y.Start(), form.y.Edge(9));
    EXPECT_EQ(memo.x.Pixels(), 278);
    const PixelBox left = memo.Box(0, 0, 1, 60), right = memo.Box(184, 0, 1, 60);
    EXPECT_EQ(left.width, right.width);
    EXPECT_EQ(right.x + right.width, memo.x.Start() + memo.x.Pixels());
}

struct ExtentsCase {
    const char* name;
    int in120ths;
    TextExtents unit, scaled, laidOut;
};

// A text is laid out by its 1× advance, its box widened to the ink rendered at the scale.
TEST(LayoutExtents, HoldTheInkAtEitherSize) {
    const ExtentsCase cases[] = {
        {"scaled ink within the 1x ink", 240, {1, 8, 20, 10, 22}, {2, 16, 40, 20, 44}, {1, 8, 20, 10, 22}},
        {"scaled ink wider on the right", 240, {1, 8, 20, 10, 22}, {2, 16, 43, 20, 45}, {1, 8, 22, 10, 22}},
        {"scaled ink further left and up", 240, {0, 8, 20, 10, 22}, {3, 17, 40, 20, 44}, {2, 9, 22, 11, 22}},
        {"at 1.5, a unit more each side", 180, {1, 8, 20, 10, 22}, {2, 12, 30, 15, 33}, {3, 9, 23, 12, 22}},
        {"no ink at the scale", 240, {0, 0, 0, 0, 6}, {0, 0, 0, 0, 12}, {0, 0, 0, 0, 6}},
    };
    for (const ExtentsCase& c : cases) {
        const TextExtents got = LayoutExtents(c.unit, c.scaled, SurfaceScale::In120ths(c.in120ths));
        EXPECT_EQ((std::vector<int>{got.x, got.y, got.width, got.height, got.advance}),
                  (std::vector<int>{c.laidOut.x, c.laidOut.y, c.laidOut.width, c.laidOut.height, c.laidOut.advance}))
            << c.name;
    }
}

}  // namespace
