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

PointerImage::~PointerImage() {
    for (auto& [scale, theme] : themes_)
        if (theme.theme) wl_cursor_theme_destroy(theme.theme);
}

// A null theme name is the "default" theme; with no theme at all, libwayland-cursor makes its
// own cursors, "left_ptr" among them. The theme gives the image of the size nearest the one asked.
const PointerImage::Theme& PointerImage::At(int scale) const {
    auto [found, made] = themes_.try_emplace(scale);
    Theme& theme = found->second;
    if (!made) return theme;
    theme.theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), ThemeSize() * scale, shm_);
    if (!theme.theme) return theme;
    wl_cursor* arrow = wl_cursor_theme_get_cursor(theme.theme, "left_ptr");
    if (!arrow) arrow = wl_cursor_theme_get_cursor(theme.theme, "default");
    if (arrow && arrow->image_count > 0) theme.arrow = arrow->images[0];
    return theme;
}

// At the largest scale of the outputs. An image whose size that scale does not divide cannot
// have it as its buffer scale: the 1x image is shown then, enlarged by the compositor.
void PointerImage::Show(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface) const {
    int scale = outputs_.LargestScale();
    wl_cursor_image* arrow = At(scale).arrow;
    if (arrow && (arrow->width % scale || arrow->height % scale)) arrow = nullptr;
    if (!arrow) scale = 1, arrow = At(1).arrow;
    if (!arrow) return;
    wl_pointer_set_cursor(pointer, serial, surface, static_cast<int32_t>(arrow->hotspot_x) / scale, static_cast<int32_t>(arrow->hotspot_y) / scale);
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, wl_cursor_image_get_buffer(arrow), 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, static_cast<int32_t>(arrow->width), static_cast<int32_t>(arrow->height));
    wl_surface_commit(surface);
}
