// Virtual pointers and keyboards through the compositor's protocols for them.
#include "virtual_seat_devices.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"

namespace {

// A keymap of the usual US layout, from the system's XKB data; the compositor compiles it.
constexpr char kKeymap[] =
    "xkb_keymap { xkb_keycodes { include \"evdev+aliases(qwerty)\" }; xkb_types { include \"complete\" };"
    " xkb_compat { include \"complete\" }; xkb_symbols { include \"pc+us+inet(evdev)\" }; };";
constexpr std::uint32_t kXkbKeymap = 1;  // wl_keyboard's keymap format XKB_V1

struct SeatName {
    VirtualSeatDevices* owner;
    std::map<std::string, wl_seat*>* seats;
    wl_seat* seat;
};

}  // namespace

// The connection is made in the initializer list, and a null display means the socket could not be
// reached.
VirtualSeatDevices::VirtualSeatDevices(const std::string& socketPath) : display_(wl_display_connect(socketPath.c_str())) {
    if (!display_) throw std::runtime_error("cannot connect to " + socketPath);
    registry_ = wl_display_get_registry(display_);
    // The listener is static because libwayland keeps the pointer for the registry's lifetime.
    // Globals removed later are ignored.
    static const wl_registry_listener listener = {Announce, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // The first roundtrip brings the registry's globals, which Announce binds. The second brings
    // the events of the bound seats, including their names, so seats_ is filled before the
    // constructor returns.
    Sync();
    Sync();
    if (!pointers_ || !keyboards_) throw std::runtime_error("the compositor offers no virtual pointers or keyboards");
}

VirtualSeatDevices::~VirtualSeatDevices() {
    // Each device is destroyed before the seats and managers it came from. Every entry has a
    // pointer; only entries made by AddTo have a keyboard.
    for (auto& [name, devices] : devices_) {
        zwlr_virtual_pointer_v1_destroy(devices.pointer);
        if (devices.keyboard) zwp_virtual_keyboard_v1_destroy(devices.keyboard);
    }
    for (auto& [name, seat] : seats_) wl_seat_destroy(seat);
    if (pointers_) zwlr_virtual_pointer_manager_v1_destroy(pointers_);
    if (keyboards_) zwp_virtual_keyboard_manager_v1_destroy(reinterpret_cast<zwp_virtual_keyboard_manager_v1*>(keyboards_));
    wl_registry_destroy(registry_);
    // The disconnect comes last because every proxy destroyed above belongs to this display.
    wl_display_disconnect(display_);
}

// Seats are known by name, which comes in an event of their own.
void VirtualSeatDevices::Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    // data is the VirtualSeatDevices given to wl_registry_add_listener in the constructor.
    auto& self = *static_cast<VirtualSeatDevices*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        // Version 2 is the first wl_seat version with the name event that seats are found by.
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 2));
        static const wl_seat_listener listener = {
            [](void*, wl_seat*, std::uint32_t) {},
            [](void* data, wl_seat* seat, const char* name) { (*static_cast<std::map<std::string, wl_seat*>*>(data))[name] = seat; }};
        // This listener's data is the seats_ map itself, not the VirtualSeatDevices.
        wl_seat_add_listener(seat, &listener, &self.seats_);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        // The compositor's version is taken, but at most 2.
        self.pointers_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, std::min<std::uint32_t>(version, 2)));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        self.keyboards_ =
            static_cast<zwp_virtual_keyboard_manager_v1*>(wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void VirtualSeatDevices::AddTo(const std::string& seat) { Add(seat, true); }

void VirtualSeatDevices::AddPointerTo(const std::string& seat) { Add(seat, false); }

void VirtualSeatDevices::Add(const std::string& seat, bool keyboard) {
    // A seat that already has devices keeps them. A second AddTo or AddPointerTo does nothing,
    // even one asking for a keyboard the first did not make.
    if (devices_.contains(seat)) return;
    // The same two roundtrips as in the constructor, so a seat announced since then has been bound
    // and has sent its name before the lookup.
    Sync();
    Sync();
    auto found = seats_.find(seat);
    if (found == seats_.end()) throw std::runtime_error("no seat " + seat);
    // The keyboard stays null unless the caller asked for one.
    Devices devices{zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers_, found->second), nullptr};
    if (keyboard) {
        devices.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards_, found->second);
        // The keymap text goes into an anonymous memory file. Its size, sizeof kKeymap, includes
        // the string's terminating null byte.
        int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, kKeymap, sizeof kKeymap) != static_cast<ssize_t>(sizeof kKeymap))
            throw std::runtime_error("cannot write the keymap");
        // libwayland duplicates the descriptor when it marshals the request, so this copy can be
        // closed straight after.
        zwp_virtual_keyboard_v1_keymap(devices.keyboard, kXkbKeymap, fd, sizeof kKeymap);
        close(fd);
    }
    // The roundtrip after storing makes the compositor create the devices and take the keymap
    // before Add returns.
    devices_[seat] = devices;
    Sync();
}

VirtualSeatDevices::Devices& VirtualSeatDevices::Of(const std::string& seat) {
    auto found = devices_.find(seat);
    // Every injection looks the seat up here, so using a seat before AddTo or AddPointerTo throws.
    if (found == devices_.end()) throw std::runtime_error("no devices on seat " + seat);
    return found->second;
}

void VirtualSeatDevices::Move(const std::string& seat, double dx, double dy) {
    auto* pointer = Pointer(seat);
    // time_ rises by one for each event sent, so events carry increasing timestamps, the first
    // being 1. wl_fixed_from_double turns the deltas into 24.8 fixed point: 0.5 becomes 128.
    zwlr_virtual_pointer_v1_motion(pointer, ++time_, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    // The frame ends one logical pointer event. The flush sends the requests without waiting for
    // the compositor.
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display_);
}

void VirtualSeatDevices::MoveTo(const std::string& seat, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    auto* pointer = Pointer(seat);
    // The compositor maps (x, y) within width×height onto its layout: (50, 25) in 100×50 is the
    // layout's centre.
    zwlr_virtual_pointer_v1_motion_absolute(pointer, ++time_, x, y, width, height);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display_);
}

void VirtualSeatDevices::Button(const std::string& seat, std::uint32_t code, bool pressed) {
    auto* pointer = Pointer(seat);
    zwlr_virtual_pointer_v1_button(pointer, ++time_, code, pressed ? 1 : 0);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display_);
}

// A wheel's notches as a mouse wheel sends them: 15 units of scrolling and one discrete step
// each, positive down or right.
void VirtualSeatDevices::Notches(const std::string& seat, std::uint32_t axis, int notches) {
    auto* pointer = Pointer(seat);
    zwlr_virtual_pointer_v1_axis_source(pointer, 0);  // a wheel
    // The value is 15 units for each notch, so -2 notches sends -30 and two discrete steps up or
    // left.
    zwlr_virtual_pointer_v1_axis_discrete(pointer, ++time_, axis, wl_fixed_from_int(15 * notches), notches);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display_);
}

void VirtualSeatDevices::Click(const std::string& seat) {
    // Moving there and back gives the compositor a motion to set the pointer focus from, and
    // leaves the pointer where it was.
    Move(seat, 1, 1);
    Move(seat, -1, -1);
    Button(seat, BTN_LEFT, true);
    Button(seat, BTN_LEFT, false);
    // Unlike the other injections, which only flush, this waits until the compositor has handled
    // the whole click.
    Sync();
}

void VirtualSeatDevices::Key(const std::string& seat, std::uint32_t code, bool pressed) {
    zwp_virtual_keyboard_v1* keyboard = Of(seat).keyboard;
    // A seat made by AddPointerTo has no keyboard to send the key through.
    if (!keyboard) throw std::runtime_error("no keyboard on seat " + seat);
    // Key events have no frame request. code is an evdev code such as KEY_A, not an XKB keycode.
    zwp_virtual_keyboard_v1_key(keyboard, ++time_, code, pressed ? 1 : 0);
    wl_display_flush(display_);
}

// wl_display_roundtrip also dispatches the default queue, so Announce and the seats' name
// callbacks may run inside it.
void VirtualSeatDevices::Sync() { wl_display_roundtrip(display_); }
