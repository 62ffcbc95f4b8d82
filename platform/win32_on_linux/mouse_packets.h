// What the raw-input sources share in making the platform's mouse packets.
#pragma once

#include "win32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The packets of one mouse report: none, one, or two, as a packet has room for one wheel's
// amount and a report that turned both wheels needs a second.
struct MousePackets {
    std::array<RAWMOUSE, 2> mouse{};
    std::size_t count = 0;
};

// An absolute axis' raw value scaled to the platform's 0..65535 across the axis' range, a value
// outside the range clamped to its end; 0 when the range is empty.
inline LONG ScaleToAbsolute(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    return span > 0 ? static_cast<LONG>(std::lround(std::clamp((value - minimum) * 65535 / span, 0.0, 65535.0))) : 0;
}

// Amounts are summed wider than the packet's fields and saturate to a field's range, never wrap:
// a motion to lLastX's and lLastY's 32 bits, a wheel's amount to usButtonData's signed 16 bits.
template <class Field, class Sum>
Field Saturated(Sum sum) {
    return static_cast<Field>(std::clamp<Sum>(sum, std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
}
template <class Sum>
LONG MotionField(Sum sum) {
    return Saturated<LONG>(sum);
}
template <class Sum>
USHORT WheelField(Sum sum) {
    return static_cast<USHORT>(Saturated<std::int16_t>(sum));
}

// A report's wheels, once its first packet is made (with its motion and buttons). A packet holds
// one wheel's flag and amount (usButtonData) beside its motion and buttons: the vertical wheel's
// goes in the first packet, and so does the horizontal wheel's unless the vertical one took the
// room, when it follows in a packet of its own.
template <class Sum>
void AddWheels(MousePackets& made, Sum wheel, Sum horizontalWheel) {
    RAWMOUSE& first = made.mouse[0];
    if (wheel) {
        first.usButtonFlags |= RI_MOUSE_WHEEL;
        first.usButtonData = WheelField(wheel);
    }
    if (horizontalWheel) {
        RAWMOUSE& target = wheel ? made.mouse[made.count++] : first;
        target.usButtonFlags |= RI_MOUSE_HWHEEL;
        target.usButtonData = WheelField(horizontalWheel);
    }
}
