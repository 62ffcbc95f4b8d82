// A seat pointer's frames as packets: synthetic events, as sway (wl_seat version 7) never sends
// axis_value120 and gives no control over what a frame holds.
#include "seat_pointer_frame.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <wayland-client-protocol.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// The two wl_pointer axis values the cases hand to AxisDiscrete and AxisValue120; kVertical drives
// RI_MOUSE_WHEEL packets, kHorizontal RI_MOUSE_HWHEEL ones.
constexpr std::uint32_t kVertical = WL_POINTER_AXIS_VERTICAL_SCROLL, kHorizontal = WL_POINTER_AXIS_HORIZONTAL_SCROLL;

// The four RAWMOUSE fields the cases check; the defaulted == lets EXPECT_EQ compare whole vectors
// of packets at once.
struct Packet {
    LONG x, y;
    USHORT flags;
    short data;
    bool operator==(const Packet&) const = default;
};

// Copies only the first made.count entries of made.mouse. usButtonData is cast to short so that a
// wheel amount compares as signed, e.g. -120 rather than 65416.
std::vector<Packet> Packets(const MousePackets& made) {
    std::vector<Packet> packets;
    for (std::size_t i = 0; i < made.count; ++i)
        packets.push_back(
            {made.mouse[i].lLastX, made.mouse[i].lLastY, made.mouse[i].usButtonFlags, static_cast<short>(made.mouse[i].usButtonData)});
    return packets;
}

// frames[i] is run on the pointer and then the frame is taken, and the packets it makes must equal
// expected[i]; an empty inner vector means the frame makes no packet.
struct Case {
    std::string name;
    // Each frame's events, and what each frame makes.
    std::vector<std::function<void(SeatPointerFrame&)>> frames;
    std::vector<std::vector<Packet>> expected;
};

class SeatPointerFrameTest : public ::testing::TestWithParam<Case> {};

// One pointer serves every frame of a case, so sub-pixel fractions left over by one frame reach
// the next. The size check comes first so that expected[i] is never read past its end.
TEST_P(SeatPointerFrameTest, MakesThePackets) {
    SeatPointerFrame pointer;
    const Case& c = GetParam();
    ASSERT_EQ(c.frames.size(), c.expected.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        c.frames[i](pointer);
        // Frame() is called once after each frame's events, and its packets are compared right
        // away.
        EXPECT_EQ(Packets(pointer.Frame()), c.expected[i]) << "frame " << i;
    }
}

using P = SeatPointerFrame;
// The largest 32-bit LONG. In AmountsSaturate a motion of 3e9 becomes kMost and -3e9 becomes
// -kMost - 1. AxisValue120 of -40000 flips to +40000 on the vertical wheel and stops at 32767.
const LONG kMost = 2147483647;

// The traces behind the cases. For fractions, 0.5 gives 0 and carries 0.5; adding 0.75 gives 1.25,
// so 1 with 0.25 carried; adding 0.75 again gives exactly 1. Vertical notches flip sign while
// horizontal ones do not: vertical 1 gives -120, horizontal 1 gives +120. Vertical -273 gives
// 32760, which fits, but -274 would give 32880 and stops at 32767. Each name becomes its test's
// name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Frames, SeatPointerFrameTest,
    ::testing::Values(Case{"Motion", {[](P& p) { p.RelativeMotion(3, -7); }}, {{{3, -7, 0, 0}}}},
                      Case{"EventsOfOneFrameAddUp", {[](P& p) { p.RelativeMotion(1, 2), p.RelativeMotion(4, -5); }}, {{{5, -3, 0, 0}}}},
                      // Fractions below a pixel wait for later frames, towards zero in both directions; a
                      // frame that moves less than a pixel still makes its packet.
                      Case{"FractionsAreCarried",
                           {[](P& p) { p.RelativeMotion(0.5, -0.5); }, [](P& p) { p.RelativeMotion(0.75, -0.75); },
                            [](P& p) { p.RelativeMotion(0.75, -0.75); }},
                           {{{0, 0, 0, 0}}, {{1, -1, 0, 0}}, {{1, -1, 0, 0}}}},
                      Case{"NothingMakesNoPacket", {[](P&) {}}, {{}}},
                      Case{"ButtonsOfOneFrameTogether",
                           {[](P& p) { p.Button(BTN_LEFT, true), p.Button(BTN_RIGHT, true); }, [](P& p) { p.Button(BTN_LEFT, false); }},
                           {{{0, 0, RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN, 0}}, {{0, 0, RI_MOUSE_LEFT_BUTTON_UP, 0}}}},
                      Case{"BackAndForward",
                           {[](P& p) { p.Button(BTN_BACK, true), p.Button(BTN_FORWARD, true); }, [](P& p) { p.Button(BTN_SIDE, false); }},
                           {{{0, 0, RI_MOUSE_BUTTON_4_DOWN | RI_MOUSE_BUTTON_5_DOWN, 0}}, {{0, 0, RI_MOUSE_BUTTON_4_UP, 0}}}},
                      Case{"MotionAndButton",
                           {[](P& p) { p.RelativeMotion(2, 0), p.Button(BTN_MIDDLE, true); }},
                           {{{2, 0, RI_MOUSE_MIDDLE_BUTTON_DOWN, 0}}}},
                      // A notch towards the user is -120, to the right +120.
                      Case{"DiscreteNotches",
                           {[](P& p) { p.AxisDiscrete(kVertical, 1); }, [](P& p) { p.AxisDiscrete(kVertical, -2); },
                            [](P& p) { p.AxisDiscrete(kHorizontal, 1); }},
                           {{{0, 0, RI_MOUSE_WHEEL, -120}}, {{0, 0, RI_MOUSE_WHEEL, 240}}, {{0, 0, RI_MOUSE_HWHEEL, 120}}}},
                      Case{"HighResolutionWheel",
                           {[](P& p) { p.AxisValue120(kVertical, 30), p.AxisValue120(kVertical, 30); },
                            [](P& p) { p.AxisValue120(kHorizontal, -15); }},
                           {{{0, 0, RI_MOUSE_WHEEL, -60}}, {{0, 0, RI_MOUSE_HWHEEL, -15}}}},
                      Case{"MotionAndTheHorizontalWheelShareAPacket",
                           {[](P& p) { p.RelativeMotion(2, 1), p.AxisDiscrete(kHorizontal, 1); }},
                           {{{2, 1, RI_MOUSE_HWHEEL, 120}}}},
                      Case{"BothWheelsMakeTwoPackets",
                           {[](P& p) { p.RelativeMotion(1, 1), p.AxisDiscrete(kVertical, -1), p.AxisDiscrete(kHorizontal, -1); }},
                           {{{1, 1, RI_MOUSE_WHEEL, 120}, {0, 0, RI_MOUSE_HWHEEL, -120}}}},
                      Case{"AmountsSaturate",
                           {[](P& p) { p.RelativeMotion(3e9, -3e9), p.AxisValue120(kVertical, -40000); }},
                           {{{kMost, -kMost - 1, RI_MOUSE_WHEEL, 32767}}}},
                      // A wheel's amount holds 273 whole notches; more saturate, however many more, as
                      // the notches are summed in 64 bits before they are counted in 1/120.
                      Case{"NotchesBeyondTheAmountSaturate",
                           {[](P& p) { p.AxisDiscrete(kVertical, -273); }, [](P& p) { p.AxisDiscrete(kHorizontal, -273); },
                            [](P& p) { p.AxisDiscrete(kVertical, -274); }, [](P& p) { p.AxisDiscrete(kHorizontal, -274); },
                            [](P& p) { p.AxisDiscrete(kVertical, 20000000); }, [](P& p) { p.AxisDiscrete(kVertical, -20000000); },
                            [](P& p) { p.AxisDiscrete(kVertical, 1 << 30); }, [](P& p) { p.AxisDiscrete(kHorizontal, 1 << 30); },
                            [](P& p) { p.AxisDiscrete(kVertical, INT32_MIN), p.AxisDiscrete(kHorizontal, INT32_MIN); }},
                           {{{0, 0, RI_MOUSE_WHEEL, 32760}},
                            {{0, 0, RI_MOUSE_HWHEEL, -32760}},
                            {{0, 0, RI_MOUSE_WHEEL, 32767}},
                            {{0, 0, RI_MOUSE_HWHEEL, -32768}},
                            {{0, 0, RI_MOUSE_WHEEL, -32768}},
                            {{0, 0, RI_MOUSE_WHEEL, 32767}},
                            {{0, 0, RI_MOUSE_WHEEL, -32768}},
                            {{0, 0, RI_MOUSE_HWHEEL, 32767}},
                            {{0, 0, RI_MOUSE_WHEEL, 32767}, {0, 0, RI_MOUSE_HWHEEL, -32768}}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
