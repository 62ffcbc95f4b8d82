// Connecting, binding the globals, and reading the compositor's events.
#include "wayland_display.h"

#include <poll.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// What the frame library reports: the window cannot be made as asked. Kept for the next
// dispatch to report, as exceptions cannot pass through the library.
std::string frameError;

void FrameError(libdecor*, libdecor_error, const char* message) { frameError = std::string("window frame: ") + message; }

// What libwayland says of a protocol error (the compositor's message comes only this way), the
// last line kept.
std::string loggedError;

void LogError(const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    loggedError = text;
    while (!loggedError.empty() && loggedError.back() == '\n') loggedError.pop_back();
}

libdecor_interface frameInterface = [] {
    libdecor_interface callbacks{};
    callbacks.error = FrameError;
    return callbacks;
}();

}  // namespace

WaylandDisplay::WaylandDisplay(const char* name) : display(wl_display_connect(name)) {
    wl_log_set_handler_client(LogError);
    if (!display) throw std::runtime_error("cannot connect to the Wayland compositor");
    registry_ = wl_display_get_registry(display);
    static const wl_registry_listener listener = {Announce, Remove};
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display);
    if (compositor && shm) frames = libdecor_new(display, &frameInterface);
    if (!frames) {
        Release();
        throw std::runtime_error(compositor && shm ? "cannot start the window frame library"
                                                   : "the Wayland compositor offers no wl_compositor or wl_shm");
    }
}

WaylandDisplay::~WaylandDisplay() { Release(); }

void WaylandDisplay::Release() {
    // After a protocol error the frame library's plugin crashes releasing what it made: its
    // memory is left to the process's end, which such an error brings.
    if (frames && wl_display_get_error(display) != EPROTO) libdecor_unref(frames);
    frames = nullptr;
    if (shm) wl_shm_destroy(shm), shm = nullptr;
    if (compositor) wl_compositor_destroy(compositor), compositor = nullptr;
    if (registry_) wl_registry_destroy(registry_), registry_ = nullptr;
    wl_display_disconnect(display);
}

void WaylandDisplay::Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& self = *static_cast<WaylandDisplay*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        self.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        self.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

bool WaylandDisplay::Dispatch(int timeoutMs) {
    if (!frameError.empty()) throw std::runtime_error(std::exchange(frameError, {}));
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        // Sending failed: libwayland keeps no error for that.
        sendError_ = errno;
        wl_display_cancel_read(display);
        return false;
    }
    pollfd wait{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

std::string WaylandDisplay::Failure() const {
    const int error = wl_display_get_error(display) ? wl_display_get_error(display) : sendError_;
    if (error == EPROTO) return loggedError.empty() ? "protocol error" : loggedError;
    if (error) return std::string("the connection to the Wayland compositor was lost: ") + std::strerror(error);
    return "";
}
