// The error box's window, sized to its message, and its text.
#include "wayland_error_box.h"

#include <algorithm>

namespace {

constexpr int kMargin = 20;

}  // namespace

// Sized in units of the default font: the message's advance plus a margin each side, but never
// narrower than 200. An advance of 100 gives 200, and one of 300 gives 340. font_ refers into
// fonts_, which must stay declared before it.
WaylandErrorBox::WaylandErrorBox(WaylandDisplay& display, WaylandWindow* parent, const std::string& message)
    : message_(message),
      font_(fonts_.Font(TFont{})),
      window_(display, "Error", std::max(200, font_.Measure(message).advance + 2 * kMargin), font_.Ascent() + font_.Descent() + 2 * kMargin,
              clBtnFace) {
    if (parent) window_.SetParent(*parent);
    window_.onResize = [this] { Draw(); };
    window_.onClose = [this] { closed_ = true; };
    Draw();
}

void WaylandErrorBox::Press(wl_surface* surface) {
    // Presses on any other surface leave the box open.
    if (surface == Surface()) closed_ = true;
}

void WaylandErrorBox::Present() {
    if (Changed()) window_.Present();
}

// On a new canvas, at its scale.
void WaylandErrorBox::Draw() {
    PixelCanvas& canvas = window_.Canvas();
    CanvasPainter painter(canvas, fonts_, canvas.Area(), {0, 0, canvas.Width(), canvas.Height()});
    painter.Fill(clBtnFace, 0, 0, canvas.Area().x.Units(), canvas.Area().y.Units());
    painter.Text(TFont{}, clWindowText, kMargin, kMargin, message_);
}
