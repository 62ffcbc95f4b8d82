// What the raw-input sources share in making the platform's mouse packets.
#pragma once

#include "win32.h"

#include <array>
#include <cmath>
#include <cstddef>

// The packets of one mouse report: none, one, or two, as a packet has room for one wheel's
// amount and a report that turned both wheels needs a second.
struct MousePackets {
    std::array<RAWMOUSE, 2> mouse{};
    std::size_t count = 0;
};

// An absolute axis' raw value scaled to the platform's 0..65535 across the axis' range; 0 when
// the range is empty.
inline LONG ScaleToAbsolute(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    return span > 0 ? static_cast<LONG>(std::lround((value - minimum) * 65535 / span)) : 0;
}
