// The compositor's seats as mice and keyboards: one mouse for each seat with a pointer, one
// keyboard for each seat with a keyboard, in the order the seats are announced, with handles
// from the never-reused counter. A seat's pointer makes one record per wl_pointer frame from its
// relative pointer's unaccelerated motion, buttons and wheels. The compositor sends a seat's
// pointer events only while it is over a window of the program's; there each pointer shows the
// cursor theme's arrow.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pointer_image.h"
#include "seat_pointer_frame.h"
#include "user32.h"
#include "wayland_display.h"

class WaylandSeats {
public:
    // ours says whether a surface is one of the program's windows.
    WaylandSeats(WaylandDisplay& display, std::function<bool(wl_surface*)> ours);
    ~WaylandSeats();
    WaylandSeats(const WaylandSeats&) = delete;
    WaylandSeats& operator=(const WaylandSeats&) = delete;

    // Where every seat pointer's packets go, with its mouse's handle.
    std::function<void(HANDLE, const RAWMOUSE&)> onPacket;
    // Any seat's pointer entering or moving over a surface, in the surface's coordinates.
    std::function<void(wl_surface*, double x, double y)> onPointerMotion;
    // Any seat's key press, on the surface that has its keyboard focus, or button press, on the
    // surface its pointer is over.
    std::function<void(wl_surface*)> onPress;

    // The seats' devices, mice and keyboards, in the order their seats were announced.
    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) const;
    // Whether a mouse's packets are recorded now, the program's window being the active window
    // while a seat's keyboard focus is on it: a seat's pointer while its own seat's focus is
    // there (a seat without a keyboard has none: while any seat's is), any other mouse (the
    // kernel's) while any seat's is.
    bool Recorded(HANDLE mouse) const;

private:
    struct Seat;
    bool AnyFocus() const;
    void Moved(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void Pressed(wl_surface* surface);

    WaylandDisplay& display_;
    std::function<bool(wl_surface*)> ours_;
    PointerImage image_;
    std::vector<std::unique_ptr<Seat>> seats_;
};
