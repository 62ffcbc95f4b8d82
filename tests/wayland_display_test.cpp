// The connection's endings: the compositor gone, a protocol error with the compositor's own words
// for it, and a connection closed before anything was dispatched.
#include "wayland_display.h"

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "wayland_dispatch.h"

namespace {

// Dispatches until the connection fails, for a generous while; false if it never does.
bool DispatchUntilFailed(WaylandDisplay& display) {
    for (int i = 0; i < 200; ++i)
        if (!Dispatch(display, 100)) return true;
    return false;
}

TEST(WaylandDisplayEndings, CompositorGone) {
    HeadlessSway sway;
    WaylandDisplay display(sway.SocketPath().c_str());
    EXPECT_TRUE(Dispatch(display, 0));
    EXPECT_EQ(display.Failure(), "");
    sway.Kill();
    ASSERT_TRUE(DispatchUntilFailed(display));
    EXPECT_EQ(display.Failure().rfind("the connection to the Wayland compositor was lost: ", 0), 0u) << display.Failure();
}

// A pool of a negative size is refused by the compositor with an error of wl_shm's. (Releasing
// the window frame library's context after such an error crashed.)
TEST(WaylandDisplayEndings, ProtocolErrorIsTheCompositorsMessage) {
    HeadlessSway sway;
    WaylandDisplay display(sway.SocketPath().c_str());
    wl_shm_create_pool(display.shm, 0, -1);
    ASSERT_TRUE(DispatchUntilFailed(display));
    const std::string failure = display.Failure();
    EXPECT_NE(failure.find("wl_shm@"), std::string::npos) << failure;
    EXPECT_NE(failure.find("invalid size (-1)"), std::string::npos) << failure;
}

// A display closed before anything was dispatched on it, as when the program fails right after
// connecting: the window frame library's context is released without a crash.
TEST(WaylandDisplayEndings, ClosedBeforeAnyDispatch) {
    HeadlessSway sway;
    { WaylandDisplay display(sway.SocketPath().c_str()); }
    SUCCEED();
}

}  // namespace
