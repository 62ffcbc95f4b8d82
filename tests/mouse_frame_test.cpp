// The frame decoder: what packets each kind of kernel mouse frame makes.
#include <gtest/gtest.h>

#include "input_events.h"
#include "packet_fields.h"
#include "mouse_frame.h"

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace {

input_event Rel(unsigned short code, int value) { return Event(EV_REL, code, value); }
input_event Key(unsigned short code, int value) { return Event(EV_KEY, code, value); }
input_event Abs(unsigned short code, int value) { return Event(EV_ABS, code, value); }

using Packet = PacketFields;

struct Case {
    const char* name;
    MouseCapabilities mouse;
    std::vector<std::vector<input_event>> frames;  // each ends with SYN_REPORT when decoded
    std::vector<Packet> packets;                   // what all the frames make, in order
};

const MouseCapabilities kPlain;
const MouseCapabilities kHighResolution{true, true, {}, {}};
const MouseCapabilities kAbsolute{false, false, AbsoluteRange{0, 1000}, AbsoluteRange{0, 1000}};

// Decodes each case's frames in turn and compares what they make.
template <std::size_t N>
void Check(const Case (&cases)[N]) {
    for (const auto& c : cases) {
        AbsolutePosition position;
        std::vector<Packet> made;
        for (auto frame : c.frames) {
            frame.push_back(Event(EV_SYN, SYN_REPORT, 0));
            MousePackets packets = DecodeMouseFrame(frame, c.mouse, position);
            for (std::size_t i = 0; i < packets.count; ++i) {
                const RAWMOUSE& m = packets.mouse[i];
                EXPECT_EQ(m.ulRawButtons, 0u) << c.name;
                EXPECT_EQ(m.ulExtraInformation, 0u) << c.name;
                EXPECT_EQ(m.ulButtons, ULONG(m.usButtonData) << 16 | m.usButtonFlags) << c.name;
                made.push_back({m.usFlags, m.usButtonFlags, m.usButtonData, m.lLastX, m.lLastY});
            }
        }
        EXPECT_EQ(made, c.packets) << c.name;
    }
}

TEST(MouseFrame, MakesThePacketsOfEachFrame) {
    const Case cases[] = {
        {"motion", kPlain, {{Rel(REL_X, 5), Rel(REL_Y, -3)}}, {{0, 0, 0, 5, -3}}},
        {"motion and a press in one frame", kPlain, {{Rel(REL_X, 1), Key(BTN_LEFT, 1)}}, {{0, 0x0001, 0, 1, 0}}},
        {"motion summed over the frame", kPlain, {{Rel(REL_X, 2), Rel(REL_X, 3)}}, {{0, 0, 0, 5, 0}}},
        {"five buttons down",
         kPlain,
         {{Key(BTN_LEFT, 1), Key(BTN_RIGHT, 1), Key(BTN_MIDDLE, 1), Key(BTN_SIDE, 1), Key(BTN_EXTRA, 1)}},
         {{0, 0x0155, 0, 0, 0}}},
        {"five buttons up",
         kPlain,
         {{Key(BTN_LEFT, 0), Key(BTN_RIGHT, 0), Key(BTN_MIDDLE, 0), Key(BTN_SIDE, 0), Key(BTN_EXTRA, 0)}},
         {{0, 0x02aa, 0, 0, 0}}},
        {"back and forward are buttons 4 and 5", kPlain, {{Key(BTN_BACK, 1)}, {Key(BTN_FORWARD, 0)}}, {{0, 0x0040}, {0, 0x0200}}},
        {"other buttons and autorepeat make nothing", kPlain, {{Key(BTN_TASK, 1), Key(BTN_LEFT, 2), Event(EV_MSC, MSC_SCAN, 9)}}, {}},
        {"an empty frame makes nothing", kPlain, {{}}, {}},
        {"motion that cancels out makes nothing", kPlain, {{Rel(REL_X, 2), Rel(REL_X, -2)}}, {}},
        {"a notch forward and back", kPlain, {{Rel(REL_WHEEL, 1)}, {Rel(REL_WHEEL, -1)}}, {{0, 0x0400, 120}, {0, 0x0400, 0xff88}}},
        {"a notch right and left", kPlain, {{Rel(REL_HWHEEL, 1)}, {Rel(REL_HWHEEL, -1)}}, {{0, 0x0800, 120}, {0, 0x0800, 0xff88}}},
        {"high resolution: a quarter notch, then the rest, its low-resolution notch not counted again",
         kHighResolution,
         {{Rel(REL_WHEEL_HI_RES, 30)}, {Rel(REL_WHEEL_HI_RES, 90), Rel(REL_WHEEL, 1)}},
         {{0, 0x0400, 30}, {0, 0x0400, 90}}},
        {"high resolution horizontal", kHighResolution, {{Rel(REL_HWHEEL_HI_RES, -60), Rel(REL_HWHEEL, -1)}}, {{0, 0x0800, 0xffc4}}},
        {"high-resolution codes from a device without them are taken as they are",
         kPlain,
         {{Rel(REL_WHEEL_HI_RES, 60)}},
         {{0, 0x0400, 60}}},
        {"both wheels: the horizontal one in a second packet",
         kPlain,
         {{Rel(REL_X, 2), Key(BTN_LEFT, 1), Rel(REL_WHEEL, 1), Rel(REL_HWHEEL, -1)}},
         {{0, 0x0401, 120, 2, 0}, {0, 0x0800, 0xff88, 0, 0}}},
        {"the horizontal wheel alone shares the packet", kPlain, {{Rel(REL_X, 3), Rel(REL_HWHEEL, 1)}}, {{0, 0x0800, 120, 3, 0}}},
        {"absolute: scaled, keeping the axis a frame leaves out",
         kAbsolute,
         {{Abs(ABS_X, 1000), Abs(ABS_Y, 0)}, {Abs(ABS_Y, 200), Key(BTN_LEFT, 1)}, {Key(BTN_LEFT, 0)}},
         {{1, 0, 0, 65535, 0}, {1, 0x0001, 0, 65535, 13107}, {0, 0x0002, 0, 0, 0}}},
    };
    Check(cases);
}

// Sums beyond a field's range saturate to its end, and absolute values outside the axis' range
// are clamped to 0..65535.
TEST(MouseFrame, ValuesBeyondAFieldSaturate) {
    const Case cases[] = {
        {"motion summed beyond 32 bits",
         kPlain,
         {{Rel(REL_X, INT_MAX), Rel(REL_X, INT_MAX), Rel(REL_Y, INT_MIN), Rel(REL_Y, -1)}},
         {{0, 0, 0, INT_MAX, INT_MIN}}},
        {"wheels: the most whole notches their amount holds",
         kPlain,
         {{Rel(REL_WHEEL, 273)}, {Rel(REL_HWHEEL, -273)}},
         {{0, 0x0400, 0x7ff8}, {0, 0x0800, 0x8008}}},
        {"wheels: a notch more", kPlain, {{Rel(REL_WHEEL, 274)}, {Rel(REL_HWHEEL, -274)}}, {{0, 0x0400, 0x7fff}, {0, 0x0800, 0x8000}}},
        {"wheels: twenty million notches",
         kPlain,
         {{Rel(REL_WHEEL, 20000000)}, {Rel(REL_HWHEEL, -20000000)}},
         {{0, 0x0400, 0x7fff}, {0, 0x0800, 0x8000}}},
        {"wheels: 2^30 notches",
         kPlain,
         {{Rel(REL_WHEEL, -(1 << 30))}, {Rel(REL_HWHEEL, 1 << 30)}},
         {{0, 0x0400, 0x8000}, {0, 0x0800, 0x7fff}}},
        {"wheels: the ends of an event's value",
         kPlain,
         {{Rel(REL_WHEEL, INT_MAX)}, {Rel(REL_HWHEEL, INT_MIN)}},
         {{0, 0x0400, 0x7fff}, {0, 0x0800, 0x8000}}},
        {"wheels in high resolution",
         kHighResolution,
         {{Rel(REL_WHEEL_HI_RES, 32768), Rel(REL_HWHEEL_HI_RES, INT_MIN)}},
         {{0, 0x0400, 0x7fff}, {0, 0x0800, 0x8000}}},
        {"absolute just outside the range", kAbsolute, {{Abs(ABS_X, 1001), Abs(ABS_Y, -1)}}, {{1, 0, 0, 65535, 0}}},
        {"absolute at the ends of an event's value", kAbsolute, {{Abs(ABS_X, INT_MIN), Abs(ABS_Y, INT_MAX)}}, {{1, 0, 0, 0, 65535}}},
    };
    Check(cases);
}

}  // namespace
