// The XInput 2 decoder: what packets each raw event makes of a device's classes and the state it
// carries from event to event.
#include <gtest/gtest.h>

#include "packet_fields.h"
#include "xinput_decoding.h"

#include <ostream>
#include <vector>

namespace {

using Value = RawPointerEvent::Value;

struct Event {
    RawPointerEvent::Kind kind;
    unsigned button = 0;
    bool emulated = false;
    std::vector<Value> values;
};
// Motion carries only valuator values, with button 0 and not emulated.
Event Motion(std::vector<Value> values) { return {RawPointerEvent::Motion, 0, false, std::move(values)}; }
// Press takes `emulated` so a case can mark wheel-button presses that come alongside real scroll
// valuators.
Event Press(unsigned button, bool emulated = false) { return {RawPointerEvent::Press, button, emulated, {}}; }
Event Release(unsigned button) { return {RawPointerEvent::Release, button, false, {}}; }

using Packet = PacketFields;

// Valuators 0 and 1 are set with the second flag off, which the cases show giving usFlags 0 and
// moving lLastX and lLastY by the reported amounts.
PointerClasses Relative() {
    PointerClasses classes;
    classes.axes[0] = classes.axes[1] = {true, false, -1, -1};
    return classes;
}
// Scroll valuators 2 (vertical) and 3 (horizontal), 15 units a notch, as many drivers have them.
PointerClasses Scrolling() {
    PointerClasses classes = Relative();
    classes.scrolls = {{2, false, 15}, {3, true, 15}};
    return classes;
}
// Ranges 0..1000 and 100..300 map onto 0..65535. For example, x 500 gives 500/1000*65535 =
// 32767.5, expected as 32768; x 250 gives 16383.75, expected as 16384.
PointerClasses Absolute() {
    PointerClasses classes;
    classes.axes[0] = {true, true, 0, 1000};
    classes.axes[1] = {true, true, 100, 300};
    return classes;
}

struct Case {
    const char* name;
    PointerClasses classes;
    std::vector<Event> events;
    std::vector<Packet> packets;  // what all the events make, in order
};

// A packet names its wheel by these usButtonFlags bits and puts the amount in usButtonData.
constexpr USHORT kWheel = 0x0400, kHWheel = 0x0800;
// Negative amounts wrap modulo 65536, so -120 becomes 65416, the value usButtonData holds.
USHORT Amount(int units) { return static_cast<USHORT>(units); }

const Case kCases[] = {
    {"WholeRelativeMotion", Relative(), {Motion({{0, 3}, {1, -2}})}, {{0, 0, 0, 3, -2}}},
    {"SubPixelRemaindersAreCarried",
     Relative(),
     {Motion({{0, 0.6}, {1, -0.6}}), Motion({{0, 0.6}, {1, -0.6}}), Motion({{0, 0.9}})},
     {{0, 0, 0, 0, 0}, {0, 0, 0, 1, -1}, {0, 0, 0, 1, 0}}},
    {"AnAxisLeftOutDoesNotMove", Relative(), {Motion({{1, 4}})}, {{0, 0, 0, 0, 4}}},
    {"AbsoluteAxesScaleTo65535", Absolute(), {Motion({{0, 0}, {1, 300}}), Motion({{0, 1000}, {1, 100}})}, {{1, 0, 0, 0, 65535}, {1, 0, 0, 65535, 0}}},
    {"AbsoluteKeepsTheAxisAnEventLeavesOut", Absolute(), {Motion({{0, 500}, {1, 200}}), Motion({{0, 250}})}, {{1, 0, 0, 32768, 32768}, {1, 0, 0, 16384, 32768}}},
    {"WheelNotchForwardIsPositive", Scrolling(), {Motion({{2, -15}})}, {{0, kWheel, 120, 0, 0}}},
    {"WheelNotchBackIsNegative", Scrolling(), {Motion({{2, 15}})}, {{0, kWheel, Amount(-120), 0, 0}}},
    {"QuarterNotchIsThirty", Scrolling(), {Motion({{2, -3.75}})}, {{0, kWheel, 30, 0, 0}}},
    {"LessThanAUnitMakesNoRecordAndIsCarried",
     Scrolling(),
     {Motion({{2, -0.1}}), Motion({{2, -0.1}})},
     {{0, kWheel, 1, 0, 0}}},
    {"HorizontalRightIsPositive", Scrolling(), {Motion({{3, 15}})}, {{0, kHWheel, 120, 0, 0}}},
    {"BothWheelsMakeTwoPackets",
     Scrolling(),
     {Motion({{0, 2}, {1, 1}, {2, -15}, {3, -7.5}})},
     {{0, kWheel, 120, 2, 1}, {0, kHWheel, Amount(-60), 0, 0}}},
    {"MotionWithWheel", Scrolling(), {Motion({{0, 1}, {2, 15}})}, {{0, kWheel, Amount(-120), 1, 0}}},
    // A packet holds one wheel's amount beside the motion: the horizontal wheel alone shares it.
    {"MotionWithHorizontalWheelIsOnePacket", Scrolling(), {Motion({{0, 2}, {1, 1}, {3, 15}})}, {{0, kHWheel, 120, 2, 1}}},
    {"Buttons",
     Relative(),
     {Press(1), Release(1), Press(3), Release(3), Press(2), Release(2), Press(8), Release(8), Press(9), Release(9)},
     {{0, 0x0001}, {0, 0x0002}, {0, 0x0004}, {0, 0x0008}, {0, 0x0010}, {0, 0x0020}, {0, 0x0040}, {0, 0x0080}, {0, 0x0100}, {0, 0x0200}}},
    {"WheelButtonsPressOnly",
     Relative(),
     {Press(4), Release(4), Press(5), Release(5), Press(6), Release(6), Press(7), Release(7)},
     {{0, kWheel, 120}, {0, kWheel, Amount(-120)}, {0, kHWheel, Amount(-120)}, {0, kHWheel, 120}}},
    {"EmulatedWheelButtonsAreDropped", Scrolling(), {Press(4, true), Press(5, true), Motion({{2, -15}})}, {{0, kWheel, 120, 0, 0}}},
    {"OtherButtonsMakeNothing", Relative(), {Press(10), Release(10), Press(0)}, {}},
    // Beyond a field's range: motion saturates to 32 bits, a wheel's amount to 16 bits, and an
    // absolute axis is clamped to 0..65535.
    {"MotionWithItsRemainderSaturates",
     Relative(),
     {Motion({{0, 2147483647.75}}), Motion({{0, 2147483647.75}, {1, -2147483648.0}})},
     {{0, 0, 0, 2147483647, 0}, {0, 0, 0, 2147483647, -2147483647 - 1}}},
    {"WheelsSaturate",
     Scrolling(),
     {Motion({{2, -15 * 273}}), Motion({{2, -15 * 274}}), Motion({{2, 2147483647.0}, {3, 2147483647.0}})},
     {{0, kWheel, 32760, 0, 0}, {0, kWheel, 32767, 0, 0}, {0, kWheel, Amount(-32768), 0, 0}, {0, kHWheel, 32767, 0, 0}}},
    {"AbsoluteOutsideTheRangeIsClamped",
     Absolute(),
     {Motion({{0, 1001}, {1, 99}}), Motion({{0, -2147483648.0}, {1, 2147483647.0}})},
     {{1, 0, 0, 65535, 0}, {1, 0, 0, 0, 65535}}},
};

// The fixture adds nothing; it only lets each Case run as its own test.
class XInputDecoding : public testing::TestWithParam<Case> {};

TEST_P(XInputDecoding, MakesThePacketsOfEachEvent) {
    const Case& c = GetParam();
    // One state serves every event of the case, which is what carries remainders and the last
    // absolute position between events.
    PointerState state;
    std::vector<Packet> made;
    for (const Event& event : c.events) {
        // The decoder may return zero packets, as OtherButtonsMakeNothing expects, or two, as
        // BothWheelsMakeTwoPackets expects.
        MousePackets packets = DecodeRawEvent(c.classes, state, {event.kind, event.button, event.emulated, event.values});
        for (std::size_t i = 0; i < packets.count; ++i) {
            const RAWMOUSE& mouse = packets.mouse[i];
            // ulButtons shares storage with the two 16-bit fields, so it must equal usButtonData
            // in the upper half with usButtonFlags in the lower half.
            EXPECT_EQ(mouse.ulButtons, static_cast<ULONG>(mouse.usButtonData) << 16 | mouse.usButtonFlags);
            made.push_back({mouse.usFlags, mouse.usButtonFlags, mouse.usButtonData, mouse.lLastX, mouse.lLastY});
        }
    }
    // The whole sequence is compared, so a missing, extra or reordered packet fails the case.
    EXPECT_EQ(made, c.packets);
}

// Each case's name becomes its test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, XInputDecoding, testing::ValuesIn(kCases), [](const auto& info) { return info.param.name; });

}  // namespace
