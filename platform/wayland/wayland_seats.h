// The compositor's seats as mice and keyboards: one mouse for each seat with a pointer, one
// keyboard for each seat with a keyboard, in the order the seats are announced, with handles
// from the never-reused counter. A seat's pointer makes one record per wl_pointer frame from its
// relative pointer's unaccelerated motion, buttons and wheels; it is recorded while that seat's
// keyboard focus is on one of the program's windows, or for a seat without a keyboard, while
// any seat's is. The compositor sends a seat's pointer events only while it is over a window of
// the program's; there each pointer shows the cursor theme's arrow.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pointer_image.h"
#include "seat_pointer_frame.h"
#include "user32.h"
#include "wayland_display.h"

struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

class WaylandSeats {
public:
    // ours says whether a surface is one of the program's windows.
    WaylandSeats(WaylandDisplay& display, std::function<bool(wl_surface*)> ours);
    ~WaylandSeats();
    WaylandSeats(const WaylandSeats&) = delete;
    WaylandSeats& operator=(const WaylandSeats&) = delete;

    // Where a recorded seat pointer's packets go, with its mouse's handle.
    std::function<void(HANDLE, const RAWMOUSE&)> onPacket;
    // Any seat's pointer entering or moving over a surface, in the surface's coordinates.
    std::function<void(wl_surface*, double x, double y)> onPointerMotion;
    // Any seat's key press, on the surface that has its keyboard focus, or button press, on the
    // surface its pointer is over.
    std::function<void(wl_surface*)> onPress;

    // The seats' devices, mice and keyboards, in the order their seats were announced.
    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) const;
    // Whether any seat's keyboard focus is on one of the program's windows.
    bool AnyFocus() const;

private:
    struct Seat;
    static void Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void Remove(void* data, wl_registry*, uint32_t name);
    void Deliver(Seat& seat, const MousePackets& packets);
    void Moved(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void Pressed(wl_surface* surface);

    WaylandDisplay& display_;
    std::function<bool(wl_surface*)> ours_;
    wl_registry* registry_;
    zwp_relative_pointer_manager_v1* relative_ = nullptr;
    PointerImage image_;
    std::vector<std::unique_ptr<Seat>> seats_;
};
