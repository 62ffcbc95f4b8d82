// The connection to the Wayland compositor: the display, its one registry, which binds the
// globals the driver uses and hands the seats to the code that keeps them, and the frame
// library's context, which makes each window's frame (the compositor's own decorations where it
// offers them, its own drawing otherwise).
#pragma once

#include <libdecor.h>
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wayland_outputs.h"

struct zwp_relative_pointer_manager_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;

class WaylandDisplay {
public:
    // Connects to the compositor named by name (a socket's name or path; WAYLAND_DISPLAY's when
    // null); throws std::runtime_error when that or a needed global fails.
    explicit WaylandDisplay(const char* name = nullptr);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_display* const display;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    // The pointers' unaccelerated motion; none where the compositor does not offer it.
    zwp_relative_pointer_manager_v1* relativePointers = nullptr;
    // Fractional scales, each surface's own, and the viewports that show a buffer at a size of
    // the surface's; a window draws at fractional scales only where the compositor offers both.
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    wp_viewporter* viewporter = nullptr;
    libdecor* frames = nullptr;
    // Every output with its scale.
    WaylandOutputs outputs;

    // Hands each seat the compositor announces to keep, bound, with its global's name (the seats
    // announced before, at once), and the name of each global the compositor takes back to gone.
    // Empty functions stop the handing.
    void KeepSeats(std::function<void(std::uint32_t name, wl_seat* seat)> keep, std::function<void(std::uint32_t name)> gone);

    // The steps of the event loop over the connection. Each dispatch throws std::runtime_error
    // with what the frame library reported.
    // Handles the events read already; the number handled, or -1 when the connection has failed.
    int DispatchQueued();
    // Reads what has come without waiting (one buffer's worth at most) and handles it, with the
    // events read before; the number handled, or -1.
    int ReadAndDispatch();
    // Sends the requests made so far: all of them, part (the socket takes no more for now), or
    // none, the connection having failed.
    enum class Sent { All, Partly, Failed };
    Sent Flush();
    int Descriptor() const { return wl_display_get_fd(display); }

    // Why the connection failed: the compositor's message for a protocol error, or that it was
    // lost; empty while it works.
    std::string Failure() const;

private:
    static void Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void Remove(void* data, wl_registry*, uint32_t name);
    void KeepSeat(std::uint32_t name, std::uint32_t version);
    void Release();

    wl_registry* registry_ = nullptr;
    struct Global {
        std::uint32_t name, version;
    };
    std::vector<Global> unkeptSeats_;  // announced while no one kept the seats
    std::function<void(std::uint32_t, wl_seat*)> keepSeat_;
    std::function<void(std::uint32_t)> gone_;
    int sendError_ = 0;
};
