// Binding each seat, following its capabilities, keyboard focus and pointer frames.
#include "wayland_seats.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "relative-pointer-unstable-v1-client-protocol.h"

namespace {

// The newest wl_seat this code speaks: version 8 brings axis_value120.
constexpr uint32_t kSeatVersion = 8;

}  // namespace

struct WaylandSeats::Seat {
    WaylandSeats& owner;
    uint32_t name;  // the global's
    wl_seat* seat;
    HANDLE mouse = nullptr, keyboardDevice = nullptr;
    wl_pointer* pointer = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    wl_surface* image = nullptr;  // the pointer's image while it is over the program's windows
    wl_keyboard* keyboard = nullptr;
    bool focused = false;  // its keyboard focus is on one of the program's windows
    // The surfaces the pointer is over and the keyboard's focus is on, if any.
    wl_surface* pointerFocus = nullptr;
    wl_surface* keyboardFocus = nullptr;
    SeatPointerFrame frame;

    Seat(WaylandSeats& owner, uint32_t name, wl_seat* seat) : owner(owner), name(name), seat(seat) {
        static const wl_seat_listener listener = {Capabilities, [](void*, wl_seat*, const char*) {}};
        wl_seat_add_listener(seat, &listener, this);
    }
    ~Seat() {
        if (relative) zwp_relative_pointer_v1_destroy(relative);
        if (pointer) wl_pointer_release(pointer);
        if (image) wl_surface_destroy(image);
        if (keyboard) wl_keyboard_release(keyboard);
        wl_seat_release(seat);
    }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // A seat's devices get their handles when it first has them; a pointer or keyboard that goes
    // stops being read, and one that comes back is read again under the same handle.
    static void Capabilities(void* data, wl_seat*, uint32_t capabilities) {
        auto& self = *static_cast<Seat*>(data);
        const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER, hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (hasPointer && !self.pointer) {
            if (!self.mouse) self.mouse = NewDeviceHandle();
            self.pointer = wl_seat_get_pointer(self.seat);
            self.image = wl_compositor_create_surface(self.owner.display_.compositor);
            static const wl_pointer_listener listener = {
                [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
                    auto& seat = *static_cast<Seat*>(data);
                    seat.pointerFocus = surface;
                    if (!surface) return;
                    // Elsewhere, such as on the frame library's decorations, the image is theirs.
                    if (seat.owner.ours_(surface)) seat.owner.image_.Show(pointer, serial, seat.image);
                    seat.owner.Moved(surface, x, y);
                },
                [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Seat*>(data)->pointerFocus = nullptr; },
                [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
                    auto& seat = *static_cast<Seat*>(data);
                    if (seat.pointerFocus) seat.owner.Moved(seat.pointerFocus, x, y);
                },
                [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
                    auto& seat = *static_cast<Seat*>(data);
                    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
                    seat.frame.Button(button, pressed);
                    if (pressed) seat.owner.Pressed(seat.pointerFocus);
                },
                [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
                [](void* data, wl_pointer*) {
                    auto& seat = *static_cast<Seat*>(data);
                    seat.owner.Deliver(seat, seat.frame.Frame());
                },
                [](void*, wl_pointer*, uint32_t) {},
                [](void*, wl_pointer*, uint32_t, uint32_t) {},
                [](void* data, wl_pointer*, uint32_t axis, int32_t discrete) {
                    static_cast<Seat*>(data)->frame.AxisDiscrete(axis, discrete);
                },
                [](void* data, wl_pointer*, uint32_t axis, int32_t value120) {
                    static_cast<Seat*>(data)->frame.AxisValue120(axis, value120);
                },
            };
            wl_pointer_add_listener(self.pointer, &listener, &self);
            if (self.owner.relative_) {
                self.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(self.owner.relative_, self.pointer);
                static const zwp_relative_pointer_v1_listener relativeListener = {
                    [](void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t, wl_fixed_t, wl_fixed_t dx, wl_fixed_t dy) {
                        static_cast<Seat*>(data)->frame.RelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
                    }};
                zwp_relative_pointer_v1_add_listener(self.relative, &relativeListener, &self);
            }
        } else if (!hasPointer && self.pointer) {
            if (self.relative) zwp_relative_pointer_v1_destroy(self.relative), self.relative = nullptr;
            wl_pointer_release(self.pointer), self.pointer = nullptr;
            wl_surface_destroy(self.image), self.image = nullptr;
            self.pointerFocus = nullptr;
        }
        if (hasKeyboard && !self.keyboard) {
            if (!self.keyboardDevice) self.keyboardDevice = NewDeviceHandle();
            self.keyboard = wl_seat_get_keyboard(self.seat);
            static const wl_keyboard_listener listener = {
                [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
                [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
                    auto& seat = *static_cast<Seat*>(data);
                    seat.keyboardFocus = surface;
                    seat.focused = seat.owner.ours_(surface);
                },
                [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
                    auto& seat = *static_cast<Seat*>(data);
                    seat.keyboardFocus = nullptr;
                    seat.focused = false;
                },
                [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
                    auto& seat = *static_cast<Seat*>(data);
                    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) seat.owner.Pressed(seat.keyboardFocus);
                },
                [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
                [](void*, wl_keyboard*, int32_t, int32_t) {},
            };
            wl_keyboard_add_listener(self.keyboard, &listener, &self);
        } else if (!hasKeyboard && self.keyboard) {
            wl_keyboard_release(self.keyboard), self.keyboard = nullptr;
            self.keyboardFocus = nullptr;
            self.focused = false;
        }
    }
};

WaylandSeats::WaylandSeats(WaylandDisplay& display, std::function<bool(wl_surface*)> ours)
    : display_(display), ours_(std::move(ours)), registry_(wl_display_get_registry(display.display)), image_(display.shm) {
    static const wl_registry_listener listener = {Announce, Remove};
    wl_registry_add_listener(registry_, &listener, this);
    // The seats and their capabilities as they are now.
    wl_display_roundtrip(display.display);
    wl_display_roundtrip(display.display);
}

WaylandSeats::~WaylandSeats() {
    seats_.clear();
    if (relative_) zwp_relative_pointer_manager_v1_destroy(relative_);
    wl_registry_destroy(registry_);
}

void WaylandSeats::Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& self = *static_cast<WaylandSeats*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 5) {
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
        self.seats_.push_back(std::make_unique<Seat>(self, name, seat));
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        self.relative_ =
            static_cast<zwp_relative_pointer_manager_v1*>(wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
    }
}

// A seat that goes stops its devices.
void WaylandSeats::Remove(void* data, wl_registry*, uint32_t name) {
    auto& self = *static_cast<WaylandSeats*>(data);
    std::erase_if(self.seats_, [name](const auto& seat) { return seat->name == name; });
}

void WaylandSeats::ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) const {
    for (const auto& seat : seats_) {
        if (seat->mouse) devices.push_back({seat->mouse, RIM_TYPEMOUSE});
        if (seat->keyboardDevice) devices.push_back({seat->keyboardDevice, RIM_TYPEKEYBOARD});
    }
}

bool WaylandSeats::AnyFocus() const {
    return std::any_of(seats_.begin(), seats_.end(), [](const auto& seat) { return seat->focused; });
}

void WaylandSeats::Deliver(Seat& seat, const MousePackets& packets) {
    const bool recorded = seat.keyboard ? seat.focused : AnyFocus();
    if (!recorded || !onPacket) return;
    for (std::size_t i = 0; i < packets.count; ++i) onPacket(seat.mouse, packets.mouse[i]);
}

void WaylandSeats::Moved(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    if (onPointerMotion) onPointerMotion(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void WaylandSeats::Pressed(wl_surface* surface) {
    if (surface && onPress) onPress(surface);
}
