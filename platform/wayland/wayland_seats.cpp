// Keeping each seat the display hands over, following its capabilities, keyboard focus and
// pointer frames.
#include "wayland_seats.h"

#include <unistd.h>

#include <algorithm>

#include "relative-pointer-unstable-v1-client-protocol.h"

// One Seat is kept for each bound wl_seat. Every listener gets `this` as its data, so a Seat must
// not move: seats_ holds it by unique_ptr, and copying is deleted. Device handles live as long as
// the Seat, while the wl_pointer and wl_keyboard proxies come and go with the capabilities.
struct WaylandSeats::Seat {
    WaylandSeats& owner;
    uint32_t name;  // the global's
    wl_seat* seat;
    // Each handle comes from NewDeviceHandle the first time the capability appears and is never
    // cleared. ListDevices keeps listing it after the device goes, and a returning device reuses
    // it.
    HANDLE mouse = nullptr, keyboardDevice = nullptr;
    wl_pointer* pointer = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    wl_surface* image = nullptr;  // the pointer's image while it is over the program's windows
    wl_keyboard* keyboard = nullptr;
    bool focused = false;  // its keyboard focus is on one of the program's windows
    // The surfaces the pointer is over and the keyboard's focus is on, if any.
    wl_surface* pointerFocus = nullptr;
    wl_surface* keyboardFocus = nullptr;
    // Gathers the buttons, wheel notches and relative motion that arrive between wl_pointer frame
    // events; PointerFrame turns them into packets.
    SeatPointerFrame frame;

    // The listener table is static, so it outlives every Seat; Of turns the data pointer back into
    // this Seat.
    Seat(WaylandSeats& keeper, uint32_t global, wl_seat* bound) : owner(keeper), name(global), seat(bound) {
        static const wl_seat_listener listener = {Capabilities, Name};
        wl_seat_add_listener(bound, &listener, this);
    }
    // The devices are released before the seat they were got from.
    ~Seat() {
        DropPointer();
        DropKeyboard();
        wl_seat_release(seat);
    }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // A seat's devices get their handles when it first has them; a pointer or keyboard that goes
    // stops being read, and one that comes back is read again under the same handle.
    static void Capabilities(void* data, wl_seat*, uint32_t capabilities) {
        Seat& self = Of(data);
        // For example, capabilities of POINTER alone take a pointer if there is none and drop any
        // keyboard. A repeated event with the same bits changes nothing, because pointer and
        // keyboard are already set or already null.
        if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) self.DropPointer();
        else if (!self.pointer) self.TakePointer();
        if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) self.DropKeyboard();
        else if (!self.keyboard) self.TakeKeyboard();
    }
    static void Name(void*, wl_seat*, const char*) {}

    // Each pointer gets its own cursor surface. Relative motion reaches frame only when the
    // display offers the relative pointer manager.
    void TakePointer() {
        if (!mouse) mouse = NewDeviceHandle();
        pointer = wl_seat_get_pointer(seat);
        image = wl_compositor_create_surface(owner.display_.compositor);
        static const wl_pointer_listener listener = {PointerEnter, PointerLeave, PointerMotion, PointerButton,
                                                     PointerAxis,  PointerFrame, AxisSource,    AxisStop,
                                                     AxisDiscrete, AxisValue120};
        wl_pointer_add_listener(pointer, &listener, this);
        if (zwp_relative_pointer_manager_v1* manager = owner.display_.relativePointers) {
            relative = zwp_relative_pointer_manager_v1_get_relative_pointer(manager, pointer);
            static const zwp_relative_pointer_v1_listener relativeListener = {RelativeMotion};
            zwp_relative_pointer_v1_add_listener(relative, &relativeListener, this);
        }
    }
    // The relative pointer is destroyed before the wl_pointer it was made from; mouse keeps its
    // handle.
    void DropPointer() {
        if (relative) zwp_relative_pointer_v1_destroy(relative), relative = nullptr;
        if (pointer) wl_pointer_release(pointer), pointer = nullptr;
        if (image) wl_surface_destroy(image), image = nullptr;
        pointerFocus = nullptr;
    }
    void TakeKeyboard() {
        if (!keyboardDevice) keyboardDevice = NewDeviceHandle();
        keyboard = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener = {Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};
        wl_keyboard_add_listener(keyboard, &listener, this);
    }
    // Clearing focused takes this seat out of Recorded and AnyFocus at once.
    void DropKeyboard() {
        if (keyboard) wl_keyboard_release(keyboard), keyboard = nullptr;
        keyboardFocus = nullptr;
        focused = false;
    }

    static Seat& Of(void* data) { return *static_cast<Seat*>(data); }

    // The enter serial is the one the cursor image must be shown with. A null surface clears
    // pointerFocus, so later motion is ignored until the next enter. The entry point is reported
    // as a motion too.
    static void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        Seat& self = Of(data);
        self.pointerFocus = surface;
        if (!surface) return;
        // Elsewhere, such as on the frame library's decorations, the image is theirs.
        if (self.owner.ours_(surface)) self.owner.image_.Show(pointer, serial, self.image);
        self.owner.Moved(surface, x, y);
    }
    static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { Of(data).pointerFocus = nullptr; }
    // Motion before any enter, or after a leave, is dropped.
    static void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Seat& self = Of(data);
        if (self.pointerFocus) self.owner.Moved(self.pointerFocus, x, y);
    }
    // Every button change goes into the frame's packet. Only presses are reported, on the surface
    // under the pointer; Pressed ignores a null one.
    static void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        Seat& self = Of(data);
        const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
        self.frame.Button(button, pressed);
        if (pressed) self.owner.Pressed(self.pointerFocus);
    }
    // The wheels come as notches, from axis_value120 or axis_discrete.
    static void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    // The frame is emptied even without a receiver, so nothing gathered carries over into the next
    // frame. For example, a frame that turned both wheels gives count 2, and onPacket is called
    // twice with the same mouse handle.
    static void PointerFrame(void* data, wl_pointer*) {
        Seat& self = Of(data);
        const MousePackets packets = self.frame.Frame();
        if (!self.owner.onPacket) return;
        for (std::size_t i = 0; i < packets.count; ++i) self.owner.onPacket(self.mouse, packets.mouse[i]);
    }
    static void AxisSource(void*, wl_pointer*, uint32_t) {}
    static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void AxisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t discrete) { Of(data).frame.AxisDiscrete(axis, discrete); }
    static void AxisValue120(void* data, wl_pointer*, uint32_t axis, int32_t value120) { Of(data).frame.AxisValue120(axis, value120); }
    // The last two fixed values are the unaccelerated deltas; the accelerated ones and the
    // timestamp are ignored.
    static void RelativeMotion(void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t, wl_fixed_t, wl_fixed_t dx, wl_fixed_t dy) {
        Of(data).frame.RelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
    }

    // The keyboard is never read: only its focus and its presses count.
    static void Keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
    // keyboardFocus keeps any surface, so presses on other surfaces still reach Pressed. focused
    // is true only for the program's own windows.
    static void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        Seat& self = Of(data);
        self.keyboardFocus = surface;
        self.focused = self.owner.ours_(surface);
    }
    static void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        Seat& self = Of(data);
        self.keyboardFocus = nullptr;
        self.focused = false;
    }
    // Releases are ignored; only presses report the focused surface.
    static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
        Seat& self = Of(data);
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) self.owner.Pressed(self.keyboardFocus);
    }
    static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
};

WaylandSeats::WaylandSeats(WaylandDisplay& display, std::function<bool(wl_surface*)> ours)
    : display_(display), ours_(std::move(ours)), image_(display.shm, display.outputs) {
    // A removed global destroys its Seat, and ~Seat releases the devices and the seat.
    display_.KeepSeats([this](uint32_t name, wl_seat* seat) { seats_.push_back(std::make_unique<Seat>(*this, name, seat)); },
                       [this](uint32_t name) {
                           // A seat that goes stops its devices.
                           std::erase_if(seats_, [name](const auto& seat) { return seat->name == name; });
                       });
    // The seats' capabilities as they are now.
    wl_display_roundtrip(display_.display);
}

WaylandSeats::~WaylandSeats() {
    // The display's callbacks are cleared first, so no seat is added or removed while seats_ is
    // being emptied and no callback uses this afterwards.
    display_.KeepSeats({}, {});
    seats_.clear();
}

// Appends without clearing the list. A seat whose pointer has gone still lists its mouse, because
// the handle stays.
void WaylandSeats::ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) const {
    for (const auto& seat : seats_) {
        if (seat->mouse) devices.push_back({seat->mouse, RIM_TYPEMOUSE});
        if (seat->keyboardDevice) devices.push_back({seat->keyboardDevice, RIM_TYPEKEYBOARD});
    }
}

// A null handle matches no seat and falls through to AnyFocus. For example, a seat with a keyboard
// answers with its own focused. A seat with no keyboard, or a handle no seat owns, is recorded
// while any seat's focus is on the program.
bool WaylandSeats::Recorded(HANDLE mouse) const {
    const auto own = std::find_if(seats_.begin(), seats_.end(), [mouse](const auto& seat) { return mouse && seat->mouse == mouse; });
    if (own != seats_.end() && (*own)->keyboard) return (*own)->focused;
    return AnyFocus();
}

// False when there are no seats.
bool WaylandSeats::AnyFocus() const {
    return std::any_of(seats_.begin(), seats_.end(), [](const auto& seat) { return seat->focused; });
}

// wl_fixed_t is 24.8 fixed point, so a raw 384 becomes 1.5.
void WaylandSeats::Moved(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    if (onPointerMotion) onPointerMotion(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void WaylandSeats::Pressed(wl_surface* surface) {
    if (surface && onPress) onPress(surface);
}
