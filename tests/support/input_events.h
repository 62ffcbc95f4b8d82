// Kernel input events as the tests write them: one event, and the SYN_REPORT that ends a frame.
#pragma once

#include <linux/input.h>

inline input_event Event(unsigned short type, unsigned short code, int value) {
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}
inline input_event Report() { return Event(EV_SYN, SYN_REPORT, 0); }
