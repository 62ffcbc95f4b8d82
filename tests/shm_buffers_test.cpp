// The window's buffers on sway's wl_shm: what each holds to copy as the window changes size.
#include "shm_buffers.h"

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "wayland_display.h"

namespace {

class ShmBuffersTest : public ::testing::Test {
protected:
    // The compositor took every request the test made.
    void TearDown() override { EXPECT_GE(wl_display_roundtrip(display_.display), 0) << "error " << wl_display_get_error(display_.display); }

    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
};

// A buffer the compositor holds while the window grows and comes back to its size gathers only
// rectangles of its own size: the larger canvas's would be copied past the end of its rows and
// of its memory once it is released and taken again.
TEST_F(ShmBuffersTest, ABufferHeldThroughASizeRoundTripHoldsOnlyItsOwnRectangles) {
    ShmBuffers buffers(display_.shm);
    const PixelCanvas small(800, 600, clBtnFace), large(900, 700, clBtnFace);
    std::vector<ShmBuffer*> taken;
    for (const PixelCanvas* canvas : {&small, &large, &small}) {
        buffers.Changed(*canvas, {{0, 0, canvas->Width(), canvas->Height()}});
        ShmBuffer& buffer = buffers.Take(*canvas);
        // The compositor holds it: it is never released here.
        buffer.Attached();
        taken.push_back(&buffer);
    }
    for (const ShmBuffer* buffer : taken)
        for (const PixelRect& rect : buffer->stale)
            EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= buffer->Width() && rect.y + rect.height <= buffer->Height())
                << "a " << buffer->Width() << " x " << buffer->Height() << " buffer holds (" << rect.x << ", " << rect.y << ") "
                << rect.width << " x " << rect.height;
}

}  // namespace
