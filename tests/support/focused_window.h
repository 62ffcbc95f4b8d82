// Another client's window that has taken a seat's keyboard focus: the test's own small client on
// a compositor that gives a new window the focus, as GNOME's and KDE's do.
#pragma once

#include "wayland_window.h"

#include <memory>
#include <string>
#include <vector>

class FocusedWindow {
public:
    // Opens the window on the compositor at socketPath and returns once a seat's keyboard focus is
    // on it; fails the test when it does not come.
    explicit FocusedWindow(const std::string& socketPath);
    ~FocusedWindow();
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;

private:
    struct Seat {
        FocusedWindow* window;
        wl_seat* seat;
        wl_keyboard* keyboard = nullptr;
    };
    static void Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void Enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*);
    static void Leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface);

    WaylandDisplay display_;
    WaylandWindow window_;
    wl_registry* registry_ = nullptr;
    std::vector<std::unique_ptr<Seat>> seats_;
    int focused_ = 0;  // how many seats' keyboard focus is on the window
};
