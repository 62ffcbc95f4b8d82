// The Wayland window on KWin with its output at 1.5, where the compositor offers fractional
// scales and viewports: the window's buffer has the output's own pixels, 1.5 times the window's
// size at buffer scale 1, shown by a viewport at the window's size. KWin pictures nothing for a
// client to read: what the window asked of the compositor is checked.
#include "wayland_window.h"

#include <gtest/gtest.h>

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

}  // namespace
