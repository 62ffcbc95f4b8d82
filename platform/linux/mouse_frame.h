// Turns one frame of a kernel mouse's events (everything up to SYN_REPORT) into the platform's
// mouse packets.
#pragma once

#include "mouse_packets.h"

#include <linux/input.h>

#include <optional>
#include <span>

struct AbsoluteRange {
    int minimum = 0, maximum = 0;
};

// What of a mouse's make its frames are read by.
struct MouseCapabilities {
    bool highResolutionWheel = false;            // sends REL_WHEEL_HI_RES beside REL_WHEEL
    bool highResolutionHorizontalWheel = false;  // sends REL_HWHEEL_HI_RES beside REL_HWHEEL
    std::optional<AbsoluteRange> x, y;           // ABS_X and ABS_Y, when it reports positions
};

// An absolute mouse's position, scaled to 0..65535, carried from frame to frame.
struct AbsolutePosition {
    LONG x = 0, y = 0;
};

// One frame makes one packet with its motion, the flags of every button that changed and its
// wheel; with both wheels the horizontal one goes in a second packet of its own.
MousePackets DecodeMouseFrame(std::span<const input_event> frame, const MouseCapabilities& mouse, AbsolutePosition& position);

// A raw absolute value scaled to 0..65535 across the axis' range.
inline LONG ScaleAbsolute(int value, const AbsoluteRange& range) { return ScaleToAbsolute(value, range.minimum, range.maximum); }
