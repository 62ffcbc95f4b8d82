// Gathering a seat pointer's frame into packets.
#include "seat_pointer_frame.h"

#include <wayland-client-protocol.h>

#include <cmath>

#include "evdev_button_flags.h"

void SeatPointerFrame::RelativeMotion(double dx, double dy) {
    motion_[0] += dx, motion_[1] += dy;
    moved_ = true;
}

void SeatPointerFrame::Button(std::uint32_t code, bool pressed) { buttons_ |= ButtonFlag(code, pressed); }

void SeatPointerFrame::AxisValue120(std::uint32_t axis, std::int32_t value120) { AddWheel(axis, value120); }

// Notches times 120 can pass 32 bits: amounts are summed in 64 and saturated when the frame is made.
void SeatPointerFrame::AxisDiscrete(std::uint32_t axis, std::int32_t discrete) { AddWheel(axis, std::int64_t{discrete} * WHEEL_DELTA); }

// The compositor's vertical axis counts down, towards the user; the platform's wheel counts
// forward.
void SeatPointerFrame::AddWheel(std::uint32_t axis, std::int64_t amount) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
        wheel_ -= amount;
    else if (axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL)
        horizontalWheel_ += amount;
}

MousePackets SeatPointerFrame::Frame() {
    LONG whole[2];
    for (int i = 0; i < 2; ++i) {
        remainder_[i] += motion_[i];
        const double taken = std::trunc(remainder_[i]);
        remainder_[i] -= taken;
        whole[i] = MotionField(taken);
        motion_[i] = 0;
    }
    MousePackets made;
    // A motion below a pixel is a packet too, of no whole motion, as the X11 source makes it.
    if (moved_ || buttons_ || wheel_ || horizontalWheel_) {
        RAWMOUSE& first = made.mouse[0];
        first.lLastX = whole[0];
        first.lLastY = whole[1];
        first.usButtonFlags = buttons_;
        made.count = 1;
        AddWheels(made, wheel_, horizontalWheel_);
    }
    moved_ = false, buttons_ = 0, wheel_ = horizontalWheel_ = 0;
    return made;
}
