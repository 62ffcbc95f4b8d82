// Seat mode under sway: each seat with a pointer is a mouse, its virtual pointer's frames the
// mouse's records while the seat's keyboard focus is on the program's window (for a seat without
// a keyboard, while any seat's is).
#include "wayland_seats.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <wayland-client-protocol.h>

#include <map>
#include <tuple>

#include "headless_sway.h"
#include "virtual_seat_devices.h"
#include "wayland_dispatch.h"
#include "wayland_window.h"

namespace {

class WaylandSeatsTest : public ::testing::Test {
protected:
    WaylandSeatsTest() {
        // Recorded as the driver records them.
        seats_.onPacket = [this](HANDLE mouse, const RAWMOUSE& packet) {
            ++delivered_[mouse];
            if (!seats_.Recorded(mouse)) return;
            auto& sum = sums_[mouse];
            sum.x += packet.lLastX, sum.y += packet.lLastY, sum.packets += 1;
            sum.flags |= packet.usButtonFlags;
            records_.push_back(packet);
        };
    }
    // Dispatches, presenting the window when it may, until condition holds, for a generous while.
    bool DispatchUntil(const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [this] { PresentIfDue(window_); });
    }
    // Returns once the window fills the output, as sway shows it.
    bool ShowWindow() { return DispatchUntilShownAt(display_, window_, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight); }
    // Returns once every event that the devices' requests so far made has been handled.
    void HandleEverythingSent() {
        devices_.Sync();
        wl_display_roundtrip(display_.display);
    }
    // Another window opens beside the program's: sway gives each half the output, and the seats'
    // focus to the other one. Returns once both show their halves (before, the program's new
    // picture may stand in the middle of its old area, away from the pointers) and condition
    // holds.
    bool ShowBesideTheOther(WaylandWindow& other, const std::function<bool()>& condition) {
        const auto shownAtHalf = [](WaylandWindow& window) {
            return window.Canvas().Width() == HeadlessSway::kOutputWidth / 2 && !window.Unpresented();
        };
        const bool shown = DispatchUntil([&] {
            PresentIfDue(other);
            return shownAtHalf(window_) && shownAtHalf(other) && condition();
        });
        HandleEverythingSent();
        return shown;
    }
    std::vector<HANDLE> Mice() {
        std::vector<RAWINPUTDEVICELIST> devices;
        seats_.ListDevices(devices);
        std::vector<HANDLE> mice;
        for (const auto& device : devices)
            if (device.dwType == RIM_TYPEMOUSE) mice.push_back(device.hDevice);
        return mice;
    }
    struct Sum {
        long x = 0, y = 0, packets = 0;
        USHORT flags = 0;
    };

    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
    WaylandWindow window_{display_, "Corvane", 688, 349, clBtnFace};
    WaylandSeats seats_{display_, [this](wl_surface* surface) { return surface == window_.Surface(); }};
    VirtualSeatDevices devices_{sway_.SocketPath()};
    std::map<HANDLE, Sum> sums_;
    std::map<HANDLE, long> delivered_;  // packets, recorded or not
    std::vector<RAWMOUSE> records_;
};

TEST_F(WaylandSeatsTest, OneSeatsFramesWhileItsFocusIsOnTheWindow) {
    ASSERT_TRUE(ShowWindow());
    devices_.AddTo("seat0");
    ASSERT_TRUE(DispatchUntil([&] { return Mice().size() == 1 && seats_.Recorded(Mice()[0]); }));
    const HANDLE mouse = Mice()[0];
    // The seat's pointer is over no surface until it first moves, and sway sends a motion's delta
    // to the surface the pointer was over before it: a motion of nothing brings the pointer onto
    // the window.
    devices_.Move("seat0", 0, 0);
    HandleEverythingSent();
    sums_.clear();
    for (int i = 0; i < 3; ++i) devices_.Move("seat0", 10, 5);
    HandleEverythingSent();
    EXPECT_EQ(sums_[mouse].packets, 3);
    EXPECT_EQ(sums_[mouse].x, 30);
    EXPECT_EQ(sums_[mouse].y, 15);
    // Buttons and wheels, a record a frame, with the kernel mode's flags and signs.
    records_.clear();
    devices_.Button("seat0", BTN_SIDE, true);
    devices_.Button("seat0", BTN_SIDE, false);
    devices_.Notches("seat0", WL_POINTER_AXIS_VERTICAL_SCROLL, 1);
    devices_.Notches("seat0", WL_POINTER_AXIS_HORIZONTAL_SCROLL, -2);
    HandleEverythingSent();
    ASSERT_EQ(records_.size(), 4u);
    const std::pair<USHORT, short> expected[] = {
        {RI_MOUSE_BUTTON_4_DOWN, 0}, {RI_MOUSE_BUTTON_4_UP, 0}, {RI_MOUSE_WHEEL, -120}, {RI_MOUSE_HWHEEL, -240}};
    for (std::size_t i = 0; i < records_.size(); ++i) {
        EXPECT_EQ(records_[i].usButtonFlags, expected[i].first) << "record " << i;
        EXPECT_EQ(static_cast<short>(records_[i].usButtonData), expected[i].second) << "record " << i;
    }
}

// Two seats, each with its own pointer and keyboard; another window (standing for another
// client's) takes both seats' focus when it opens, and a click gives one seat's back. A seat's
// motion is recorded only while its own focus is on the program's window, each seat as a mouse
// of its own with exact sums.
TEST_F(WaylandSeatsTest, EachSeatIsAMouseRecordedWhileItsFocusIsOnTheWindow) {
    ASSERT_TRUE(ShowWindow());
    // A seat's focus moves with a click alone, and to a window that opens.
    ASSERT_TRUE(sway_.Command("focus_follows_mouse no"));
    ASSERT_TRUE(sway_.Command("seat seat1 fallback false"));
    devices_.AddTo("seat0");
    devices_.AddTo("seat1");
    ASSERT_TRUE(DispatchUntil([&] { return Mice().size() == 2; }));
    wl_display_roundtrip(display_.display);
    const HANDLE first = Mice()[0], second = Mice()[1];
    EXPECT_NE(first, second);
    WaylandWindow other(display_, "Other", 200, 100, clWhite);
    ASSERT_TRUE(ShowBesideTheOther(other, [&] { return !seats_.Recorded(first) && !seats_.Recorded(second); }));
    // Both pointers go over the other window and come to stand on the program's, on the left.
    // (sway made seat1 with its pointer over the program's window, before the program could take
    // the seat up, and sends the program nothing of that pointer until it enters the window again.)
    for (const char* seat : {"seat0", "seat1"}) {
        devices_.MoveTo(seat, HeadlessSway::kOutputWidth * 3 / 4, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
        devices_.MoveTo(seat, 100, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    }
    devices_.Button("seat1", BTN_LEFT, true);
    devices_.Button("seat1", BTN_LEFT, false);
    ASSERT_TRUE(DispatchUntil([&] { return seats_.Recorded(second); }));
    HandleEverythingSent();
    sums_.clear();
    for (int i = 0; i < 5; ++i) devices_.Move("seat0", 7, 3), devices_.Move("seat1", -2, 4);
    HandleEverythingSent();
    EXPECT_EQ(sums_[second].packets, 5);
    EXPECT_EQ(sums_[second].x, -10);
    EXPECT_EQ(sums_[second].y, 20);
    // seat0's motion is not recorded: its focus is on the other window.
    EXPECT_EQ(sums_[first].packets, 0);

    devices_.Button("seat0", BTN_LEFT, true);
    devices_.Button("seat0", BTN_LEFT, false);
    ASSERT_TRUE(DispatchUntil([&] { return sums_[first].packets > 0; }));
    HandleEverythingSent();
    sums_.clear();
    for (int i = 0; i < 4; ++i) devices_.Move("seat0", 7, 3), devices_.Move("seat1", -2, 4);
    HandleEverythingSent();
    EXPECT_EQ(sums_[first].packets, 4);
    EXPECT_EQ(sums_[second].packets, 4);
    EXPECT_EQ(sums_[first].x, 28);
    EXPECT_EQ(sums_[first].y, 12);
    EXPECT_EQ(sums_[second].x, -8);
    EXPECT_EQ(sums_[second].y, 16);
}

// A seat without a keyboard has no focus of its own: its pointer is recorded while another seat's
// keyboard focus is on the window, and not once that focus has gone to another window.
TEST_F(WaylandSeatsTest, ASeatWithoutAKeyboardIsRecordedWhileAnySeatsFocusIsOnTheWindow) {
    // seat1 is made and taken up before the window is shown. (sway gives the pointer of a seat
    // made over a window that window's surface before its client can take the seat up, and sends
    // the client nothing of that pointer until it enters the window again.)
    ASSERT_TRUE(sway_.Command("seat seat1 fallback false"));
    wl_display_roundtrip(display_.display);  // the seat announced and bound
    wl_display_roundtrip(display_.display);  // the binding taken
    ASSERT_TRUE(ShowWindow());
    devices_.AddTo("seat0");
    devices_.AddPointerTo("seat1");
    ASSERT_TRUE(DispatchUntil([&] { return Mice().size() == 2 && seats_.Recorded(Mice()[0]); }));
    const HANDLE keyboardless = Mice()[1];
    // A motion of nothing brings the pointer onto the window.
    devices_.Move("seat1", 0, 0);
    HandleEverythingSent();
    sums_.clear();
    for (int i = 0; i < 3; ++i) devices_.Move("seat1", 2, 1);
    HandleEverythingSent();
    EXPECT_EQ(sums_[keyboardless].packets, 3);
    EXPECT_EQ(sums_[keyboardless].x, 6);
    EXPECT_EQ(sums_[keyboardless].y, 3);

    WaylandWindow other(display_, "Other", 200, 100, clWhite);
    ASSERT_TRUE(ShowBesideTheOther(other, [&] { return !seats_.Recorded(Mice()[0]); }));
    sums_.clear();
    delivered_.clear();
    // Over the program's window, which is on the left.
    devices_.MoveTo("seat1", 100, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    devices_.Move("seat1", 2, 1);
    HandleEverythingSent();
    EXPECT_EQ(delivered_[keyboardless], 2);
    EXPECT_EQ(sums_[keyboardless].packets, 0);
}

// Where any seat's pointer is over a surface, in the surface's coordinates, from its enter and
// its motion; a key or button press names the surface it is for, a release nothing.
TEST_F(WaylandSeatsTest, PointerPositionAndPressesOnTheWindow) {
    std::vector<std::tuple<wl_surface*, double, double>> positions;
    std::vector<wl_surface*> presses;
    seats_.onPointerMotion = [&](wl_surface* surface, double x, double y) { positions.emplace_back(surface, x, y); };
    seats_.onPress = [&](wl_surface* surface) { presses.push_back(surface); };
    ASSERT_TRUE(ShowWindow());
    devices_.AddTo("seat0");
    ASSERT_TRUE(DispatchUntil([&] { return Mice().size() == 1 && seats_.Recorded(Mice()[0]); }));
    wl_display_roundtrip(display_.display);
    devices_.MoveTo("seat0", 100, 50, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    const auto at = [&](double x, double y) {
        return DispatchUntil([&] { return !positions.empty() && positions.back() == std::tuple(window_.Surface(), x, y); });
    };
    EXPECT_TRUE(at(100, 50));
    devices_.Move("seat0", 10, 5);
    EXPECT_TRUE(at(110, 55));

    devices_.Button("seat0", BTN_LEFT, true);
    devices_.Button("seat0", BTN_LEFT, false);
    devices_.Key("seat0", KEY_A, true);
    devices_.Key("seat0", KEY_A, false);
    HandleEverythingSent();
    EXPECT_EQ(presses, std::vector<wl_surface*>({window_.Surface(), window_.Surface()}));
}

}  // namespace
