// The Wayland window on KWin with its output at 1.5, where the compositor offers fractional
// scales and viewports: the window's buffer has the output's own pixels, 1.5 times the window's
// size at buffer scale 1, shown by a viewport at the window's size, and a memo drawn on it has
// its edge equally wide on every side. KWin pictures nothing for a client to read: what the
// window asked of the compositor, and the pixels it gave, are checked.
#include "wayland_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "canvas_painter.h"
#include "nested_kwin.h"
#include "wayland_dispatch.h"

namespace {

class WaylandFractionalScaleTest : public ::testing::Test {
protected:
    // Dispatches, the window presenting what is due, until condition holds.
    bool PresentUntil(WaylandWindow& window, const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [&] { PresentIfDue(window); });
    }

    NestedKwin kwin_{"1.5"};
    WaylandDisplay display_{kwin_.SocketPath().c_str()};
};

TEST_F(WaylandFractionalScaleTest, TheBufferHasTheOutputsPixelsShownAtTheWindowsSize) {
    ASSERT_TRUE(display_.fractionalScales && display_.viewporter) << "KWin offers fractional scales and viewports";
    WaylandWindow window(display_, "Corvane", 301, 200, clBtnFace);
    ASSERT_TRUE(PresentUntil(window, [&] { return window.Canvas().Area().scale.Value() == 180 && !window.Unpresented(); }))
        << window.Canvas().Area().scale.Value();
    const int width = window.Canvas().Area().x.Units(), height = window.Canvas().Area().y.Units();
    const WaylandWindow::Told& told = window.LastTold();
    // 301 × 1.5 is 451.5: halves round away from zero.
    EXPECT_EQ(width, 301);
    EXPECT_EQ(told.bufferWidth, 452);
    EXPECT_EQ(told.bufferHeight, 300);
    EXPECT_EQ(told.bufferScale, 1);
    EXPECT_EQ(told.destinationWidth, width);
    EXPECT_EQ(told.destinationHeight, height);
}

// The memo's edge, counted in colour bands from each side across its middle, as the window gave
// it to KWin.
TEST_F(WaylandFractionalScaleTest, AMemosEdgeIsEquallyWideOnEverySide) {
    WaylandWindow window(display_, "Corvane", 301, 200, clBtnFace);
    ASSERT_TRUE(PresentUntil(window, [&] { return window.Canvas().Area().scale.Value() == 180 && !window.Unpresented(); }));
    PixelCanvas& canvas = window.Canvas();
    const ScaledArea area = canvas.Area().Part(7, 8, 185, 61);
    {
        GlyphFonts fonts;
        TMemo memo;
        memo.Width = 185, memo.Height = 61;
        CanvasPainter painter(canvas, fonts, area, {area.x.Start(), area.y.Start(), area.x.Pixels(), area.y.Pixels()});
        PaintMemo(painter, memo);
    }
    // The widths of the first two bands of colour met going in from (x, y) by (dx, dy).
    const auto bands = [&](int x, int y, int dx, int dy) {
        std::vector<int> widths;
        std::uint32_t colour = canvas.Pixel(x, y);
        for (int width = 0; widths.size() < 2; x += dx, y += dy, ++width)
            if (canvas.Pixel(x, y) != colour) widths.push_back(width), width = 0, colour = canvas.Pixel(x, y);
        return widths;
    };
    const int middleX = area.x.Start() + area.x.Pixels() / 2, middleY = area.y.Start() + area.y.Pixels() / 2;
    const int right = area.x.Start() + area.x.Pixels() - 1, bottom = area.y.Start() + area.y.Pixels() - 1;
    const std::vector<int> fromLeft = bands(area.x.Start(), middleY, 1, 0);
    EXPECT_EQ(bands(right, middleY, -1, 0), fromLeft);
    EXPECT_EQ(bands(middleX, area.y.Start(), 0, 1), fromLeft);
    EXPECT_EQ(bands(middleX, bottom, 0, -1), fromLeft);
    // Those pixels go to KWin as they are (a new configuration would make a new canvas).
    ASSERT_TRUE(PresentUntil(window, [&] { return !window.Unpresented(); }));
    EXPECT_EQ(window.LastTold().bufferWidth, window.Canvas().Width());
    EXPECT_EQ(window.LastTold().destinationWidth, 301);
}

}  // namespace
