// Decodes a kernel mouse's frame: relative or absolute motion, buttons and wheels become the
// fields of RAWMOUSE, as the platform fills them for one mouse report.
#include "mouse_frame.h"

#include "evdev_button_flags.h"

#include <cstdint>

MousePackets DecodeMouseFrame(std::span<const input_event> frame, const MouseCapabilities& mouse, AbsolutePosition& position) {
    // Summed in 64 bits: the values of a frame may add up to more than 32 bits hold.
    std::int64_t dx = 0, dy = 0, wheel = 0, horizontalWheel = 0;
    USHORT buttons = 0;
    bool absolute = false;
    for (const input_event& event : frame) {
        if (event.type == EV_REL) {
            // Wheels count in 1/120 of a notch, forward and right positive, as on the platform. A
            // device with a high-resolution wheel reports each notch twice: count it once.
            switch (event.code) {
            case REL_X: dx += event.value; break;
            case REL_Y: dy += event.value; break;
            case REL_WHEEL: if (!mouse.highResolutionWheel) wheel += std::int64_t{event.value} * WHEEL_DELTA; break;
            case REL_WHEEL_HI_RES: wheel += event.value; break;
            case REL_HWHEEL: if (!mouse.highResolutionHorizontalWheel) horizontalWheel += std::int64_t{event.value} * WHEEL_DELTA; break;
            case REL_HWHEEL_HI_RES: horizontalWheel += event.value; break;
            }
        } else if (event.type == EV_ABS) {
            if (event.code == ABS_X && mouse.x) {
                position.x = ScaleAbsolute(event.value, *mouse.x);
                absolute = true;
            } else if (event.code == ABS_Y && mouse.y) {
                position.y = ScaleAbsolute(event.value, *mouse.y);
                absolute = true;
            }
        } else if (event.type == EV_KEY && event.value != 2) {  // 2: autorepeat, no change
            buttons |= ButtonFlag(event.code, event.value != 0);
        }
    }

    MousePackets made;
    if (!absolute && !dx && !dy && !buttons && !wheel && !horizontalWheel) return made;
    RAWMOUSE& first = made.mouse[0];
    // An absolute packet carries the whole position, also that of an axis the frame left out.
    if (absolute) {
        first.usFlags = MOUSE_MOVE_ABSOLUTE;
        first.lLastX = position.x;
        first.lLastY = position.y;
    } else {
        first.lLastX = MotionField(dx);
        first.lLastY = MotionField(dy);
    }
    first.usButtonFlags = buttons;
    made.count = 1;
    AddWheels(made, wheel, horizontalWheel);
    return made;
}
