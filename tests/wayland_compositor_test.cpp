// The compositor that the Wayland tests run: what it offers a client, and what its tools do.
#include <gtest/gtest.h>
#include <wayland-client.h>

#include <map>
#include <string>

#include "headless_sway.h"

namespace {

// The globals a client is offered: interface name → version, several seats counted apart.
struct Globals {
    // Keyed by interface name, so a repeated announcement keeps only the latest version; seats
    // alone counts every repeat.
    std::map<std::string, std::uint32_t> versions;
    int seats = 0;
};

// Registry global handler; data is the Globals that Client registers as listener data, so each
// announcement lands in that client's own tally.
void Announce(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    globals.versions[interface] = version;
    if (std::string(interface) == "wl_seat") ++globals.seats;
}
// Removals are ignored, so versions and seats only ever grow.
void Remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {Announce, Remove};

// A client's connection with its registry, the globals announced so far.
class Client {
public:
    // When the connection fails, display_ stays null and no registry is made; otherwise the round
    // trip makes the compositor announce its current globals before the constructor returns.
    explicit Client(const HeadlessSway& sway) : display_(wl_display_connect(sway.SocketPath().c_str())) {
        if (!display_) return;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, &globals_);
        wl_display_roundtrip(display_);
    }
    // The registry is destroyed before the connection it belongs to is closed.
    ~Client() {
        if (registry_) wl_registry_destroy(registry_);
        if (display_) wl_display_disconnect(display_);
    }
    bool Connected() const { return display_ != nullptr; }
    // Call only when Connected(); a further round trip collects globals announced since, such as a
    // seat added by a command.
    const Globals& Roundtrip() {
        wl_display_roundtrip(display_);
        return globals_;
    }
    // Whether a round trip to the compositor still succeeds.
    bool Answered() { return wl_display_roundtrip(display_) >= 0; }

private:
    wl_display* display_;
    wl_registry* registry_ = nullptr;
    Globals globals_;
};

TEST(WaylandCompositor, OffersWhatTheDriverAndItsTestsUse) {
    HeadlessSway sway;
    Client client(sway);
    ASSERT_TRUE(client.Connected()) << "root's client cannot connect to " << sway.SocketPath();
    const auto& versions = client.Roundtrip().versions;
    // The least version of each that the driver or the tests use.
    const std::map<std::string, std::uint32_t> needed = {
        {"wl_compositor", 4},
        {"wl_shm", 1},
        {"wl_seat", 7},
        {"xdg_wm_base", 1},
        {"zxdg_decoration_manager_v1", 1},
        {"zwp_relative_pointer_manager_v1", 1},
        {"zwlr_virtual_pointer_manager_v1", 2},
        {"zwp_virtual_keyboard_manager_v1", 1},
        {"zwlr_screencopy_manager_v1", 3},
    };
    // ASSERT stops at the first missing interface, so versions.at() below never throws.
    for (const auto& [interface, version] : needed) {
        ASSERT_TRUE(versions.contains(interface)) << interface << " is not offered";
        EXPECT_GE(versions.at(interface), version) << interface;
    }
}

TEST(WaylandCompositor, MakesASecondSeatOnCommand) {
    HeadlessSway sway;
    Client client(sway);
    ASSERT_TRUE(client.Connected());
    // A headless sway starts with one seat.
    EXPECT_EQ(client.Roundtrip().seats, 1);
    ASSERT_TRUE(sway.Command("seat seat1 fallback false"));
    // The new seat's global reaches the client on this round trip: 1 becomes 2.
    EXPECT_EQ(client.Roundtrip().seats, 2);
    EXPECT_FALSE(sway.Command("no such command"));
}

TEST(WaylandCompositor, ScreenshotIsTheWholeOutput) {
    HeadlessSway sway;
    const Screenshot shot = sway.TakeScreenshot();
    EXPECT_EQ(shot.width, HeadlessSway::kOutputWidth);
    EXPECT_EQ(shot.height, HeadlessSway::kOutputHeight);
    // Three bytes per pixel, for example 1280 × 1024 × 3 if the output were that size.
    EXPECT_EQ(shot.rgb.size(), static_cast<std::size_t>(shot.width) * shot.height * 3);
}

TEST(WaylandCompositor, ClientsSeeItsEndAsAnError) {
    HeadlessSway sway;
    Client client(sway);
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(client.Answered());
    // Once the compositor has ended, wl_display_roundtrip returns a negative value and Query
    // throws.
    sway.Kill();
    EXPECT_FALSE(client.Answered());
    EXPECT_THROW(sway.Query("get_seats"), std::runtime_error);
}

}  // namespace
