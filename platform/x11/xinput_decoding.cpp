// Raw XInput 2 events as the platform's mouse packets: unaccelerated motion with sub-pixel
// remainders carried, absolute axes scaled to 0..65535, buttons as down/up flags and wheels in
// 1/120 notch units, positive forward and to the right.
#include "xinput_decoding.h"

#include <cmath>

namespace {

// The down and up flags of each X button that the platform reports as a button.
struct ButtonFlags {
    unsigned button;
    USHORT down, up;
};
constexpr ButtonFlags kButtons[] = {
    {1, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},     {3, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
    {2, RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP}, {8, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
    {9, RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
};

// The legacy wheel buttons: a press is one notch, the release reports nothing.
struct WheelButton {
    unsigned button;
    USHORT flag;
    short amount;
};
constexpr WheelButton kWheelButtons[] = {
    {4, RI_MOUSE_WHEEL, WHEEL_DELTA}, {5, RI_MOUSE_WHEEL, -WHEEL_DELTA}, {6, RI_MOUSE_HWHEEL, -WHEEL_DELTA}, {7, RI_MOUSE_HWHEEL, WHEEL_DELTA},
};

// Takes the whole part out of an accumulated amount, keeping the rest for later.
double TakeWhole(double& amount) {
    double whole = std::trunc(amount);
    amount -= whole;
    return whole;
}

MousePackets Motion(const PointerClasses& classes, PointerState& state, const RawPointerEvent& event) {
    MousePackets packets;
    RAWMOUSE& mouse = packets.mouse[0];
    bool moved = false, absolute = false;
    double wheel[2] = {0, 0};
    for (const auto& value : event.values) {
        if (value.number <= 1) {
            const auto& axis = classes.axes[value.number];
            if (!axis.present) continue;
            moved = true;
            if (axis.absolute) {
                state.position[value.number] = ScaleToAbsolute(value.raw, axis.min, axis.max);
                absolute = true;
            } else {
                (value.number == 0 ? mouse.lLastX : mouse.lLastY) = MotionField(TakeWhole(state.remainder[value.number] += value.raw));
            }
            continue;
        }
        for (const auto& scroll : classes.scrolls) {
            if (scroll.number != value.number) continue;
            // Scrolling down or left moves the valuator up or left; the platform's wheel counts
            // forward and right as positive.
            double amount = value.raw / scroll.increment * WHEEL_DELTA;
            int wheelIndex = scroll.horizontal ? 1 : 0;
            wheel[wheelIndex] += TakeWhole(state.wheelRemainder[wheelIndex] += scroll.horizontal ? amount : -amount);
        }
    }
    // An absolute packet carries the whole position, also that of an axis that did not move.
    if (absolute) {
        mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
        mouse.lLastX = state.position[0];
        mouse.lLastY = state.position[1];
    }
    if (!moved && !wheel[0] && !wheel[1]) return packets;
    packets.count = 1;
    AddWheels(packets, wheel[0], wheel[1]);
    return packets;
}

MousePackets Button(const RawPointerEvent& event) {
    MousePackets packets;
    RAWMOUSE& mouse = packets.mouse[0];
    bool press = event.kind == RawPointerEvent::Press;
    for (const auto& flags : kButtons)
        if (flags.button == event.button) {
            mouse.usButtonFlags = press ? flags.down : flags.up;
            packets.count = 1;
        }
    for (const auto& wheel : kWheelButtons)
        if (wheel.button == event.button && press) {
            mouse.usButtonFlags = wheel.flag;
            mouse.usButtonData = static_cast<USHORT>(wheel.amount);
            packets.count = 1;
        }
    return packets;
}

}  // namespace

MousePackets DecodeRawEvent(const PointerClasses& classes, PointerState& state, const RawPointerEvent& event) {
    // Wheel motion comes either as scroll valuators or as legacy buttons 4 to 7, which the
    // server then marks as emulated: taking both would count every notch twice.
    if (event.emulated) return {};
    return event.kind == RawPointerEvent::Motion ? Motion(classes, state, event) : Button(event);
}
