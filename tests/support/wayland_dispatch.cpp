// Dispatching as the driver's loop does, with a generous bound.
#include "wayland_dispatch.h"

#include <poll.h>

#include <chrono>

bool Dispatch(WaylandDisplay& display, int timeoutMs) {
    // Events queued already are handled first and the requests made are flushed; either failing
    // reports the connection as failed.
    if (display.DispatchQueued() < 0 || display.Flush() == WaylandDisplay::Sent::Failed) return false;
    pollfd wait{display.Descriptor(), POLLIN, 0};
    // When poll finds nothing to read within timeoutMs, the turn still returns true, so the caller
    // checks its condition again.
    if (poll(&wait, 1, timeoutMs) > 0) return display.ReadAndDispatch() >= 0;
    return true;
}

bool DispatchUntil(WaylandDisplay& display, const std::function<bool()>& condition, const std::function<void()>& present) {
    // The 20-second deadline is checked only between turns, each of which waits at most 10 ms in
    // poll.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline || !Dispatch(display, 10)) return false;
        // present runs after every turn, so a window can present as soon as an event just handled
        // allows it.
        present();
    }
    return true;
}

void PresentIfDue(WaylandWindow& window) {
    if (window.MayPresent() && window.Unpresented()) window.Present();
}

bool DispatchUntilShownAt(WaylandDisplay& display, WaylandWindow& window, int width, int height) {
    const bool shown = DispatchUntil(
        display, [&] { return window.Canvas().Width() == width && window.Canvas().Height() == height && !window.Unpresented(); },
        [&] { PresentIfDue(window); });
    // The closing roundtrip returns only once the compositor has processed every request sent,
    // including the presented picture's commit.
    return shown && wl_display_roundtrip(display.display) >= 0;
}
