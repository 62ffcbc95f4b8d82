// A test's Wayland client waiting for what it expects: the display's events handled and the
// test's windows presented until it has come.
#pragma once

#include <functional>

#include "wayland_window.h"

// One turn of the driver's loop over the connection: handles the events read already, sends the
// requests made, waits up to timeoutMs for the compositor and reads and handles what it sent.
// False when the connection has failed.
bool Dispatch(WaylandDisplay& display, int timeoutMs);

// Dispatches the display's events until condition holds, calling present after each dispatch;
// false when it does not hold within a generous while, or the connection fails.
bool DispatchUntil(WaylandDisplay& display, const std::function<bool()>& condition, const std::function<void()>& present);

// Gives the compositor what changed in a window, when it may take it.
void PresentIfDue(WaylandWindow& window);

// Presents the window until it is shown at the size given (the compositor's for it) and the
// compositor has taken that picture. Before, sway may lay the window out around a smaller first
// picture, placed in the middle of its area, and move the seats' pointers off it. False when
// that does not come within a generous while, or the connection fails.
bool DispatchUntilShownAt(WaylandDisplay& display, WaylandWindow& window, int width, int height);
