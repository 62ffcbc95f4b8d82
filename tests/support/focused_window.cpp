// The other client's window, and its seats' keyboards to learn where the focus is.
#include "focused_window.h"

#include <gtest/gtest.h>

#include "wayland_dispatch.h"

#include <unistd.h>

#include <algorithm>

// display_ is built before window_, as declared. The constructor dispatches until some seat's
// focus count is positive, presenting the window whenever a frame is due so that the compositor
// can show it.
FocusedWindow::FocusedWindow(const std::string& socketPath) : display_(socketPath.c_str()), window_(display_, "Other", 200, 100, clWhite) {
    // Seats that go away are ignored.
    static const wl_registry_listener registryListener = {&FocusedWindow::Announce, [](void*, wl_registry*, uint32_t) {}};
    registry_ = wl_display_get_registry(display_.display);
    wl_registry_add_listener(registry_, &registryListener, this);
    EXPECT_TRUE(DispatchUntil(display_, [&] { return focused_ > 0; }, [&] { PresentIfDue(window_); }))
        << "the compositor did not give another client's new window the focus";
}

// Each keyboard is destroyed before the seat it came from, and the registry last.
FocusedWindow::~FocusedWindow() {
    for (const auto& seat : seats_) {
        if (seat->keyboard) wl_keyboard_destroy(seat->keyboard);
        wl_seat_destroy(seat->seat);
    }
    wl_registry_destroy(registry_);
}

// Binds each wl_seat at version 5 at most. Every Seat lives in a unique_ptr, so the address given
// as listener data stays put while seats_ grows.
void FocusedWindow::Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::string(interface) != wl_seat_interface.name) return;
    static const wl_seat_listener seatListener = {&FocusedWindow::Capabilities, [](void*, wl_seat*, const char*) {}};
    auto* self = static_cast<FocusedWindow*>(data);
    auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    self->seats_.push_back(std::make_unique<Seat>(Seat{self, seat}));
    wl_seat_add_listener(seat, &seatListener, self->seats_.back().get());
}

// A seat's keyboard is taken once, when the seat first has one.
void FocusedWindow::Capabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* seat = static_cast<Seat*>(data);
    // The capabilities event can come again; a seat without a keyboard, or one whose keyboard is
    // already taken, is left alone.
    if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || seat->keyboard) return;
    static const wl_keyboard_listener keyboardListener = {
        [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
        &FocusedWindow::Enter,
        &FocusedWindow::Leave,
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, int32_t, int32_t) {},
    };
    seat->keyboard = wl_seat_get_keyboard(seat->seat);
    // The keyboard's listener data is the FocusedWindow, not the Seat, as Enter and Leave update
    // the window's count.
    wl_keyboard_add_listener(seat->keyboard, &keyboardListener, seat->window);
}

void FocusedWindow::Enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    auto* self = static_cast<FocusedWindow*>(data);
    // focused_ counts seats, not events: each seat's enter on this window's surface adds one.
    if (surface == self->window_.Surface()) ++self->focused_;
}

void FocusedWindow::Leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    auto* self = static_cast<FocusedWindow*>(data);
    // Each leave takes one away, so the count falls back to zero only when no seat's keyboard
    // focus remains on the window.
    if (surface == self->window_.Surface()) --self->focused_;
}
