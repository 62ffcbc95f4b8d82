// A mouse button's evdev code as the platform's button flags, shared by the decoders of kernel
// mice and of a compositor's seat pointers, which both name buttons by evdev code.
#pragma once

#include "win32.h"

#include <linux/input-event-codes.h>

// The down or up flag of a mouse button's evdev code, or 0 for a code the platform has no flag
// for. The platform has five buttons; side and extra are its buttons 4 and 5, as back and forward
// are.
inline USHORT ButtonFlag(unsigned code, bool down) {
    struct Flags {
        unsigned code;
        USHORT down, up;
    };
    constexpr Flags kButtons[] = {
        {BTN_LEFT, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},
        {BTN_RIGHT, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
        {BTN_MIDDLE, RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP},
        {BTN_SIDE, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
        {BTN_BACK, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
        {BTN_EXTRA, RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
        {BTN_FORWARD, RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
    };
    for (const auto& button : kButtons)
        if (button.code == code) return down ? button.down : button.up;
    return 0;
}
