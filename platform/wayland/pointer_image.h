// The pointer's image over the program's windows: the arrow ("left_ptr", else "default") of the
// user's cursor theme (XCURSOR_THEME, at XCURSOR_SIZE pixels, 24 when unset), or
// libwayland-cursor's own arrow where no theme is installed. Each pointer shows it through a
// surface of its own, which the compositor draws at the pointer. On outputs of a larger scale
// the arrow is the theme's for that many times the size, drawn at the output's own pixels.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <map>

#include "wayland_outputs.h"

struct wl_cursor_image;
struct wl_cursor_theme;

class PointerImage {
public:
    PointerImage(wl_shm* shm, const WaylandOutputs& outputs) : shm_(shm), outputs_(outputs) {}
    ~PointerImage();
    PointerImage(const PointerImage&) = delete;
    PointerImage& operator=(const PointerImage&) = delete;

    // Makes surface, which serves no other pointer, pointer's image from its enter event's serial.
    void Show(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface) const;

private:
    // The theme at a scale, loaded at its first use, and its arrow (none when the theme has
    // neither name).
    struct Theme {
        wl_cursor_theme* theme = nullptr;
        wl_cursor_image* arrow = nullptr;
    };
    const Theme& At(int scale) const;

    wl_shm* shm_;
    const WaylandOutputs& outputs_;
    mutable std::map<int, Theme> themes_;
};
