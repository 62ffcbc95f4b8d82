// Loading the cursor theme's arrow and setting it as a pointer's image.
#include "pointer_image.h"

#include <wayland-cursor.h>

#include <cstdlib>

namespace {

// XCURSOR_SIZE as other programs read it: a positive number of pixels, 24 otherwise.
int ThemeSize() {
    const char* size = std::getenv("XCURSOR_SIZE");
    const int pixels = size ? std::atoi(size) : 0;
    return pixels > 0 ? pixels : 24;
}

}  // namespace

// A null theme name is the "default" theme; with no theme at all, libwayland-cursor makes its
// own cursors, "left_ptr" among them.
PointerImage::PointerImage(wl_shm* shm) : theme_(wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), ThemeSize(), shm)) {
    if (!theme_) return;
    wl_cursor* arrow = wl_cursor_theme_get_cursor(theme_, "left_ptr");
    if (!arrow) arrow = wl_cursor_theme_get_cursor(theme_, "default");
    if (arrow && arrow->image_count > 0) arrow_ = arrow->images[0];
}

PointerImage::~PointerImage() {
    if (theme_) wl_cursor_theme_destroy(theme_);
}

void PointerImage::Show(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface) const {
    if (!arrow_) return;
    wl_pointer_set_cursor(pointer, serial, surface, static_cast<int32_t>(arrow_->hotspot_x), static_cast<int32_t>(arrow_->hotspot_y));
    wl_surface_attach(surface, wl_cursor_image_get_buffer(arrow_), 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, static_cast<int32_t>(arrow_->width), static_cast<int32_t>(arrow_->height));
    wl_surface_commit(surface);
}
