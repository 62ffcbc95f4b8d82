// The pointer's image over the program's windows: the arrow ("left_ptr", else "default") of the
// user's cursor theme (XCURSOR_THEME, at XCURSOR_SIZE pixels, 24 when unset), or
// libwayland-cursor's own arrow where no theme is installed. Each pointer shows it through a
// surface of its own, which the compositor draws at the pointer.
#pragma once

#include <wayland-client.h>

#include <cstdint>

struct wl_cursor_image;
struct wl_cursor_theme;

class PointerImage {
public:
    explicit PointerImage(wl_shm* shm);
    ~PointerImage();
    PointerImage(const PointerImage&) = delete;
    PointerImage& operator=(const PointerImage&) = delete;

    // Makes surface, which serves no other pointer, pointer's image from its enter event's serial.
    void Show(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface) const;

private:
    wl_cursor_theme* theme_;
    wl_cursor_image* arrow_ = nullptr;  // none when the theme has neither name
};
