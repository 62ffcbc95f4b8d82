// Connecting, binding the globals, and reading the compositor's events.
#include "wayland_display.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "fractional-scale-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

// The oldest wl_seat this code takes, which brings wl_pointer.frame and axis_discrete, and the
// newest it speaks, which brings axis_value120.
constexpr uint32_t kOldestSeat = 5, kNewestSeat = 8;

// What the frame library reports: the window cannot be made as asked. Kept for the next
// dispatch to report, as exceptions cannot pass through the library. (Function statics: the
// display may be connected while the program's statics are made.)
std::string& FrameErrorText() {
    static std::string text;
    return text;
}

void FrameError(libdecor*, libdecor_error, const char* message) { FrameErrorText() = std::string("window frame: ") + message; }

// What libwayland says of a protocol error (the compositor's message comes only this way), the
// last line kept.
std::string& LoggedError() {
    static std::string text;
    return text;
}

void LogError(const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string& logged = LoggedError();
    logged = text;
    while (!logged.empty() && logged.back() == '\n') logged.pop_back();
}

libdecor_interface* FrameInterface() {
    static libdecor_interface callbacks = [] {
        libdecor_interface made{};
        made.error = FrameError;
        return made;
    }();
    return &callbacks;
}

}  // namespace

WaylandDisplay::WaylandDisplay(const char* name) : display(wl_display_connect(name)) {
    wl_log_set_handler_client(LogError);
    if (!display) throw std::runtime_error("cannot connect to the Wayland compositor");
    registry_ = wl_display_get_registry(display);
    static const wl_registry_listener listener = {Announce, Remove};
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display);
    if (compositor && shm) frames = libdecor_new(display, FrameInterface());
    // The frame library's plugin asks for globals of its own, and crashes if released before it
    // has them: a failure between here and the first dispatch would end in that crash.
    if (frames) wl_display_roundtrip(display);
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
    if (relativePointers) zwp_relative_pointer_manager_v1_destroy(relativePointers), relativePointers = nullptr;
    if (fractionalScales) wp_fractional_scale_manager_v1_destroy(fractionalScales), fractionalScales = nullptr;
    if (viewporter) wp_viewporter_destroy(viewporter), viewporter = nullptr;
    outputs.Clear();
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
    else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0)
        self.relativePointers =
            static_cast<zwp_relative_pointer_manager_v1*>(wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0)
        self.fractionalScales =
            static_cast<wp_fractional_scale_manager_v1*>(wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    else if (std::strcmp(interface, wp_viewporter_interface.name) == 0)
        self.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= kOldestSeat) {
        if (self.keepSeat_) self.KeepSeat(name, version);
        else self.unkeptSeats_.push_back({name, version});
    } else if (std::strcmp(interface, wl_output_interface.name) == 0)
        self.outputs.Add(registry, name, version);
}

void WaylandDisplay::Remove(void* data, wl_registry*, uint32_t name) {
    auto& self = *static_cast<WaylandDisplay*>(data);
    std::erase_if(self.unkeptSeats_, [name](const Global& seat) { return seat.name == name; });
    self.outputs.Remove(name);
    if (self.gone_) self.gone_(name);
}

void WaylandDisplay::KeepSeats(std::function<void(std::uint32_t, wl_seat*)> keep, std::function<void(std::uint32_t)> gone) {
    keepSeat_ = std::move(keep);
    gone_ = std::move(gone);
    if (!keepSeat_) return;
    for (const Global& seat : std::exchange(unkeptSeats_, {})) KeepSeat(seat.name, seat.version);
}

// The seat is kept before any event of it can be dispatched.
void WaylandDisplay::KeepSeat(std::uint32_t name, std::uint32_t version) {
    keepSeat_(name, static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, std::min(version, kNewestSeat))));
}

int WaylandDisplay::DispatchQueued() {
    if (!FrameErrorText().empty()) throw std::runtime_error(std::exchange(FrameErrorText(), {}));
    return wl_display_dispatch_pending(display);
}

int WaylandDisplay::ReadAndDispatch() {
    int handled = 0;
    while (wl_display_prepare_read(display) != 0) {
        const int more = DispatchQueued();
        if (more < 0) return -1;
        handled += more;
    }
    // Nothing to read is no failure: the descriptor is non-blocking.
    if (wl_display_read_events(display) < 0) return -1;
    const int more = DispatchQueued();
    return more < 0 ? -1 : handled + more;
}

WaylandDisplay::Sent WaylandDisplay::Flush() {
    if (wl_display_flush(display) >= 0) return Sent::All;
    if (errno == EAGAIN) return Sent::Partly;
    // libwayland keeps no error for a failed send.
    sendError_ = errno;
    return Sent::Failed;
}

std::string WaylandDisplay::Failure() const {
    const int error = wl_display_get_error(display) ? wl_display_get_error(display) : sendError_;
    if (error == EPROTO) return LoggedError().empty() ? "protocol error" : LoggedError();
    if (error) return std::string("the connection to the Wayland compositor was lost: ") + std::strerror(error);
    return "";
}
