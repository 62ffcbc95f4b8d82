// Dispatching with a generous bound.
#include "wayland_dispatch.h"

#include <chrono>

bool DispatchUntil(WaylandDisplay& display, const std::function<bool()>& condition, const std::function<void()>& present) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline || !display.Dispatch(10)) return false;
        present();
    }
    return true;
}

void PresentIfDue(WaylandWindow& window) {
    if (window.MayPresent() && window.Unpresented()) window.Present();
}
