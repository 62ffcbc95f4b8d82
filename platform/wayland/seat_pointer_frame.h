// A seat pointer's events between two wl_pointer.frame events, made into the platform's mouse
// packets as a kernel mouse's frame is: the relative pointer's unaccelerated motion (what is
// below a whole pixel carried to the next frame), buttons as down and up flags, wheels in 1/120
// of a notch, forward and right positive.
#pragma once

#include <cstdint>

#include "mouse_packets.h"

class SeatPointerFrame {
public:
    // zwp_relative_pointer_v1.relative_motion's unaccelerated deltas, in pixels.
    void RelativeMotion(double dx, double dy);
    // wl_pointer.button: an evdev button code.
    void Button(std::uint32_t code, bool pressed);
    // wl_pointer.axis_value120 (wl_seat version 8): wl_pointer's axis and its amount in 1/120
    // notch, positive down or right.
    void AxisValue120(std::uint32_t axis, std::int32_t value120);
    // wl_pointer.axis_discrete (versions 5 to 7): whole notches.
    void AxisDiscrete(std::uint32_t axis, std::int32_t discrete);
    // wl_pointer.frame: the frame's packets, none when it held nothing of these.
    MousePackets Frame();

private:
    // An amount in 1/120 notch on wl_pointer's axis.
    void AddWheel(std::uint32_t axis, std::int64_t amount);

    double motion_[2] = {0, 0};     // this frame's, x and y
    double remainder_[2] = {0, 0};  // below a whole pixel, carried
    std::int64_t wheel_ = 0, horizontalWheel_ = 0;
    USHORT buttons_ = 0;
    bool moved_ = false;
};
