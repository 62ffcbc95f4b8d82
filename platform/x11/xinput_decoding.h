// Turning one XInput 2 raw event into mouse packets: a pure function of the device's classes,
// the state it carries from event to event, and the event.
#pragma once

#include "mouse_packets.h"

#include <span>
#include <vector>

// What a device's classes say about the valuators that make packets.
struct PointerClasses {
    struct Axis {
        bool present = false;
        bool absolute = false;
        double min = 0, max = 0;
    };
    struct Scroll {
        int number;
        bool horizontal;
        double increment;  // valuator movement of one notch; never 0
    };
    Axis axes[2];  // valuators 0 and 1: x and y
    std::vector<Scroll> scrolls;
};

// What a device carries from one event to the next.
struct PointerState {
    double remainder[2] = {0, 0};      // relative motion below a whole pixel, x and y
    LONG position[2] = {0, 0};         // absolute positions, scaled to 0..65535
    double wheelRemainder[2] = {0, 0};  // wheel movement below 1/120 notch: vertical, horizontal
};

struct RawPointerEvent {
    enum Kind { Motion, Press, Release } kind;
    unsigned button = 0;
    bool emulated = false;  // made by the server from another event (wheel buttons from scrolling)
    struct Value {
        int number;
        double raw;
    };
    std::span<const Value> values;  // the valuators the event carries, in number order
};

MousePackets DecodeRawEvent(const PointerClasses& classes, PointerState& state, const RawPointerEvent& event);
