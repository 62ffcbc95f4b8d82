// The Wayland window under sway: what grim takes of the output is the canvas, pixel for pixel,
// after each frame; changes reach it through released buffers, copied where they changed.
#include "wayland_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "headless_sway.h"
#include "wayland_dispatch.h"

namespace {

// The first pixel where the output differs from the canvas of a window at the output's top
// left corner.
std::string Difference(const Screenshot& shot, const PixelCanvas& canvas) {
    if (shot.width < canvas.Width() || shot.height < canvas.Height()) return "the window is larger than the output";
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (shot.Pixel(x, y) != canvas.Pixel(x, y)) {
                std::ostringstream text;
                text << "at (" << x << ", " << y << ") the output shows " << std::hex << shot.Pixel(x, y) << ", the canvas holds "
                     << canvas.Pixel(x, y);
                return text.str();
            }
    return "";
}

class WaylandWindowTest : public ::testing::Test {
protected:
    // Dispatches until condition holds, for a generous while.
    bool DispatchUntil(const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [] {});
    }
    // Presents the canvas until the compositor has shown all of it (a new size comes with a new
    // canvas to present), then compares the output with it; "" when they are the same. The first
    // frames may be shown after their callback: the output is taken again until it shows the
    // canvas, for a generous while.
    std::string Shown(WaylandWindow& window) {
        std::string difference = "never shown";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && Dispatch(display_, 10)) {
            if (!window.MayPresent()) continue;
            if (window.Unpresented()) {
                window.Present();
                continue;
            }
            difference = Difference(sway_.TakeScreenshot(), window.Canvas());
            if (difference.empty()) break;
        }
        return difference;
    }

    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
};

TEST_F(WaylandWindowTest, IsTitledWithTheAppIdAndTakesTheSizeTheCompositorGives) {
    WaylandWindow window(display_, "Corvane", 688, 349, clBtnFace);
    EXPECT_EQ(Shown(window), "");
    const std::string tree = sway_.Query("get_tree");
    EXPECT_NE(tree.find("\"name\": \"Corvane\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"app_id\": \"org.mistrel.Mistrel\""), std::string::npos) << tree;
    EXPECT_EQ(window.Canvas().Width(), HeadlessSway::kOutputWidth);
    EXPECT_EQ(window.Canvas().Height(), HeadlessSway::kOutputHeight);
}

// Frames of exclusive-or'ed figures, some undoing earlier ones, as the tracks draw them: each
// frame's picture is on the output whole, with the buffers reused rather than made anew.
TEST_F(WaylandWindowTest, EachFrameShowsTheCanvas) {
    WaylandWindow window(display_, "Corvane", 688, 349, clBtnFace);
    ASSERT_EQ(Shown(window), "");
    const std::function<void(PixelCanvas&)> frames[] = {
        [](PixelCanvas& c) {
            c.Ellipse({clRed, pmXor}, {clBlue}, 115, 115, 126, 126);
        },
        [](PixelCanvas& c) {
            c.Ellipse({clRed, pmXor}, {clBlue}, 115, 115, 126, 126);
            c.Line({clRed, pmXor}, 120, 120, 300, 200);
            c.Ellipse({clRed, pmXor}, {clBlue}, 295, 195, 306, 206);
        },
        [](PixelCanvas& c) {
            c.Line({clLime, pmXor}, 1000, 900, 10, 1000);
        },
        [](PixelCanvas& c) {
            c.Ellipse({clFuchsia, pmXor}, {clGreen}, 1270, 1015, 1290, 1030);
        },
        [](PixelCanvas& c) {
            c.Line({clLime, pmXor}, 1000, 900, 10, 1000);
        },
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        frames[i](window.Canvas());
        EXPECT_EQ(Shown(window), "") << "frame " << i;
    }
    EXPECT_LE(window.BufferCount(), 3u);
}

// A second change made before the compositor has shown the first waits for its frame callback,
// and is due the moment the callback comes; a callback with nothing waiting makes nothing due.
TEST_F(WaylandWindowTest, CommitsOncePerFrameCallback) {
    WaylandWindow window(display_, "Corvane", 688, 349, clBtnFace);
    ASSERT_EQ(Shown(window), "");
    EXPECT_FALSE(window.PresentDue());
    window.Canvas().Line({clRed, pmXor}, 10, 10, 50, 50);
    ASSERT_TRUE(window.Present());
    window.Canvas().Line({clRed, pmXor}, 50, 10, 10, 50);
    EXPECT_FALSE(window.Present());
    EXPECT_TRUE(window.Unpresented());
    EXPECT_FALSE(window.PresentDue());
    ASSERT_TRUE(DispatchUntil([&] { return window.MayPresent(); }));
    EXPECT_TRUE(window.PresentDue());
    ASSERT_TRUE(window.Present());
    EXPECT_FALSE(window.PresentDue());
    EXPECT_FALSE(window.Unpresented());
    EXPECT_EQ(Shown(window), "");
    EXPECT_FALSE(window.PresentDue());
}

// While the compositor sends no frame callback (the window is on a workspace not shown), what is
// drawn meanwhile is kept as kMostRects rectangles at most, not one for each figure; shown again,
// the window shows all of it.
TEST_F(WaylandWindowTest, WhatIsDrawnWhileHiddenIsKeptBounded) {
    WaylandWindow window(display_, "Corvane", 688, 349, clBtnFace);
    ASSERT_EQ(Shown(window), "");
    ASSERT_TRUE(sway_.Command("workspace 2"));
    std::size_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        window.Canvas().Line({clRed, pmXor}, i % 1000, i / 5, i % 1000 + 7, i / 5 + 3);
        ASSERT_TRUE(Dispatch(display_, 0));
        PresentIfDue(window);
        most = std::max(most, window.Canvas().Damage().size());
    }
    ASSERT_FALSE(window.MayPresent()) << "a frame callback came while the window was hidden";
    EXPECT_LE(most, kMostRects);
    ASSERT_TRUE(sway_.Command("workspace 1"));
    EXPECT_EQ(Shown(window), "");
}

// A second window halves the first: the first gets a new canvas of its new size, plain
// background, its tracks gone; closing a window (sway's kill, as a close button) says so.
TEST_F(WaylandWindowTest, NewSizeAndClose) {
    WaylandWindow first(display_, "Corvane", 688, 349, clBtnFace);
    int resized = 0;
    first.onResize = [&] { ++resized; };
    first.Canvas().Ellipse({clRed, pmXor}, {clBlue}, 115, 115, 126, 126);
    ASSERT_EQ(Shown(first), "");
    resized = 0;
    WaylandWindow second(display_, "Second", 200, 100, clWhite);
    bool secondClosed = false;
    second.onClose = [&] { secondClosed = true; };
    // It is placed once it shows a picture.
    ASSERT_TRUE(DispatchUntil([&] {
        if (second.MayPresent() && second.Unpresented()) second.Present();
        return resized > 0;
    }));
    EXPECT_EQ(first.Canvas().Width(), HeadlessSway::kOutputWidth / 2);
    EXPECT_EQ(first.Canvas().Pixel(120, 120), PixelOf(clBtnFace));
    EXPECT_EQ(Shown(first), "");
    ASSERT_TRUE(sway_.Command("[title=\"Second\"] kill"));
    EXPECT_TRUE(DispatchUntil([&] { return secondClosed; }));
}

// Buffers the compositor still holds are not drawn into; one released again later gets every
// change it missed meanwhile, not only the last frame's. sway holds the buffer it shows until
// the next one replaces it, so frames alternate between two buffers. What the output shows
// cannot tell: sway repaints only the damaged rectangles of its own picture, so a buffer's stale
// pixels elsewhere would show only when the window is painted whole (moved, uncovered). So the
// buffers themselves are read, driven here on the shown window's surface.
TEST_F(WaylandWindowTest, ABufferReleasedLateCatchesUp) {
    WaylandWindow window(display_, "Corvane", 688, 349, clBtnFace);
    ASSERT_EQ(Shown(window), "");
    wl_surface* surface = window.Surface();
    ShmBuffers buffers(display_.shm);
    PixelCanvas& canvas = window.Canvas();
    bool frameDone = false;
    static const wl_callback_listener doneListener = {[](void* done, wl_callback* callback, uint32_t) {
        *static_cast<bool*>(done) = true;
        wl_callback_destroy(callback);
    }};
    auto present = [&](const std::function<void(PixelCanvas&)>& draw) -> ShmBuffer& {
        draw(canvas);
        const std::vector<PixelRect> damage = canvas.TakeDamage();
        buffers.Changed(canvas, damage);
        ShmBuffer& buffer = buffers.Take(canvas);
        wl_surface_attach(surface, buffer.Buffer(), 0, 0);
        for (const auto& rect : damage) wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
        frameDone = false;
        wl_callback_add_listener(wl_surface_frame(surface), &doneListener, &frameDone);
        wl_surface_commit(surface);
        buffer.Attached();
        EXPECT_TRUE(DispatchUntil([&] { return frameDone; }));
        return buffer;
    };
    auto sameAsCanvas = [&](const ShmBuffer& buffer) {
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                if (buffer.Pixel(x, y) != canvas.Pixel(x, y)) return false;
        return true;
    };
    ShmBuffer& first = present([](PixelCanvas& c) { c.Line({clBlue, pmXor}, 700, 3, 900, 10); });
    ShmBuffer& second = present([](PixelCanvas& c) { c.Line({clRed, pmXor}, 3, 3, 600, 400); });
    ASSERT_NE(&first, &second);
    EXPECT_TRUE(sameAsCanvas(second));
    ShmBuffer& third = present([](PixelCanvas& c) { c.Ellipse({clBlue, pmXor}, {clLime}, 20, 10, 31, 21); });
    ASSERT_EQ(&third, &first);
    EXPECT_TRUE(sameAsCanvas(third)) << "the buffer lacks the line drawn while it was held";
    EXPECT_EQ(buffers.Count(), 2u);
}

}  // namespace

namespace {

// A floating window at the output's top left corner keeps its size whatever the output's scale.
class WaylandWindowScaleTest : public WaylandWindowTest {
protected:
    bool PlaceFloating() { return sway_.Command("[title=\"Corvane\"] floating enable, resize set width 300 px height 200 px, move position 0 0"); }
    // Dispatches, the window presenting what is due, until condition holds.
    bool PresentUntil(WaylandWindow& window, const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [&] { PresentIfDue(window); });
    }
    // Draws the track-like figures of these tests.
    static void Figures(DrawingSurface& surface) {
        surface.Line({clBlue, pmCopy}, 120, 120, 150, 135);
        surface.Line({clRed, pmCopy}, 290, 40, 170, 199);
        surface.Ellipse({clWhite, pmXor}, {clWhite}, 147, 130, 154, 137);
    }
    // The first pixel where the canvas is not the reference's 1x pixels as blocks; "" when none.
    static std::string BlocksDiffer(const PixelCanvas& canvas, const PixelCanvas& reference) {
        const ScaledArea& area = canvas.Area();
        for (int y = 0; y < reference.Height(); ++y)
            for (int x = 0; x < reference.Width(); ++x)
                for (int py = area.y.Edge(y); py < area.y.Edge(y + 1); ++py)
                    for (int px = area.x.Edge(x); px < area.x.Edge(x + 1); ++px)
                        if (canvas.Pixel(px, py) != reference.Pixel(x, y))
                            return "(" + std::to_string(px) + ", " + std::to_string(py) + ") of the unit (" + std::to_string(x) + ", " +
                                   std::to_string(y) + ")";
        return "";
    }
};

// On an output of scale 2, the window's buffer has twice its size in pixels and shows, pixel for
// pixel, the canvas at that scale; when the output's scale changes while the window is up, the
// window follows it, its figures kept as the same 1x pixels at the new scale.
TEST_F(WaylandWindowScaleTest, DrawsAtItsOutputsScaleAndFollowsIt) {
    ASSERT_TRUE(sway_.Command("output HEADLESS-1 scale 2"));
    WaylandWindow window(display_, "Corvane", 300, 200, clBtnFace);
    ASSERT_EQ(Shown(window), "");
    ASSERT_TRUE(PlaceFloating());
    ASSERT_TRUE(PresentUntil(window, [&] { return window.Canvas().Area().scale.Value() == 240 && window.Canvas().Area().x.Units() == 300; }))
        << window.Canvas().Area().scale.Value() << " " << window.Canvas().Area().x.Units();
    PixelCanvas reference(300, 200, clBtnFace);
    Figures(reference);
    Figures(window.Canvas());
    EXPECT_EQ(window.Canvas().Width(), 2 * 300);
    EXPECT_EQ(window.Canvas().Height(), 2 * 200);
    EXPECT_EQ(Shown(window), "");
    EXPECT_EQ(BlocksDiffer(window.Canvas(), reference), "");

    for (int scale : {1, 2}) {
        ASSERT_TRUE(sway_.Command("output HEADLESS-1 scale " + std::to_string(scale)));
        ASSERT_TRUE(PlaceFloating());
        EXPECT_TRUE(PresentUntil(window, [&] { return window.Canvas().Area().scale.Value() == scale * 120; })) << "at scale " << scale;
        EXPECT_EQ(window.Canvas().Width(), scale * 300);
        EXPECT_EQ(Shown(window), "") << "at scale " << scale;
        EXPECT_EQ(BlocksDiffer(window.Canvas(), reference), "") << "at scale " << scale;
    }
}

}  // namespace
