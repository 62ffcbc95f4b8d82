// The toolkit's error box on Wayland: a second top-level window titled "Error", transient for
// the main window, with the message in the default font. Closed by any key or click on it, or
// by its close button; the event loop presents it while it is open, as it presents every other
// window.
#pragma once

#include <string>

#include "canvas_painter.h"
#include "wayland_window.h"

class WaylandErrorBox {
public:
    // parent, when there is one, is the window the box belongs to.
    WaylandErrorBox(WaylandDisplay& display, WaylandWindow* parent, const std::string& message);
    WaylandErrorBox(const WaylandErrorBox&) = delete;
    WaylandErrorBox& operator=(const WaylandErrorBox&) = delete;

    bool Closed() const { return closed_; }
    wl_surface* Surface() const { return window_.Surface(); }
    // A key or button pressed on surface: closes the box when it is the box's.
    void Press(wl_surface* surface);
    // Whether Present has something to give the compositor now.
    bool Changed() const { return window_.MayPresent() && window_.Unpresented(); }
    // Gives the compositor what changed, when it may take it.
    void Present();

private:
    void Draw();

    const std::string message_;
    GlyphFonts fonts_;
    const GlyphFont& font_;  // the default one at 1×, which sizes the box in units
    WaylandWindow window_;
    bool closed_ = false;
};
