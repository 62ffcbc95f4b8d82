// The form's window: made from the layout's settings with the client area of its size, painted
// when texts change or the compositor gives it a new size, and the source of the form's pointer
// motion and close.
#include "wayland_form_window.h"

#include "control_look.h"

#include <cmath>

// The window opens at the layout's client size in the form's colour. The label set measures each
// label with a painter on the current canvas, and on any change sets anyChanged_ so the next Paint
// takes them.
WaylandFormWindow::WaylandFormWindow(WaylandDisplay& display, GlyphFonts& fonts, TForm& form)
    : form_(form),
      fonts_(fonts),
      window_(std::make_unique<WaylandWindow>(display, form.Caption, LayoutClientWidth(form), LayoutClientHeight(form), form.Color)),
      labels_(
          [this](const TControl& label) {
              CanvasPainter painter = FormPainter();
              return LabelBounds(painter, label);
          },
          [this] { anyChanged_ = true; }) {
    window_->onResize = [this] { Resized(); };
    SetUpControls(form, labels_, [this](TControl& control) { CreateChild(control); });
    // Paints the labels and marks every control for the first Paint, as after any resize.
    Resized();
}

void WaylandFormWindow::CreateChild(TControl& control) {
    // The handler keeps the index, not a pointer: later push_backs may move children_'s elements,
    // and the index stays valid because children_ only grows.
    std::size_t index = children_.size();
    children_.push_back({&control, true, {}});
    control.OnTextChanged = [this, index](TControl&) { children_[index].changed = anyChanged_ = true; };
}

void WaylandFormWindow::Resized() {
    std::vector<PixelRect> controls;
    for (auto& child : children_) {
        const ScaledArea box = ControlArea(*child.control);
        // Each control's pixel rectangle, computed anew for the new canvas's scale.
        controls.push_back({box.x.Start(), box.y.Start(), box.x.Pixels(), box.y.Pixels()});
        child.changed = true;
        // What the memo view knew of the old canvas no longer holds.
        child.memo.Lost();
    }
    window_->Canvas().ExcludeFromFigures(std::move(controls));
    labels_.ForEach([this](const TControl& label, const TRect& shown) { PaintLabel(label, shown); });
    anyChanged_ = true;
}

void WaylandFormWindow::PointerMoved(double x, double y) {
    // Floor, not truncation, so positions just left of or above the client area stay negative:
    // -0.5 gives -1, and 10.7 gives 10.
    form_.Perform(WM_MOUSEMOVE, 0, PointParam(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
}

bool WaylandFormWindow::Changed() const {
    return shown_ && (anyChanged_ || (window_->Unpresented() && window_->MayPresent()));
}

void WaylandFormWindow::Paint() {
    if (!shown_) return;
    if (anyChanged_) {
        anyChanged_ = false;
        // Erasing the union of old and new bounds clears what a label that moved or shrank left
        // behind.
        labels_.TakeChanged([this](const TControl& label, const TRect& old, const TRect& now) { PaintLabel(label, Union(old, now)); });
        for (auto& child : children_)
            if (child.changed) PaintChild(child);
    }
    // Called even when nothing was repainted, so a picture not yet given still reaches the
    // compositor.
    window_->Present();
}

// Labels stand on the form's own surface.
CanvasPainter WaylandFormWindow::FormPainter() {
    PixelCanvas& canvas = window_->Canvas();
    return {canvas, fonts_, canvas.Area(), {0, 0, canvas.Width(), canvas.Height()}};
}

ScaledArea WaylandFormWindow::ControlArea(const TControl& control) const {
    return window_->Canvas().Area().Part(control.Left, control.Top, control.Width, control.Height);
}

void WaylandFormWindow::PaintLabel(const TControl& label, const TRect& erase) {
    CanvasPainter painter = FormPainter();
    ::PaintLabel(painter, label, form_.Color, erase);
}

void WaylandFormWindow::PaintChild(ChildControl& child) {
    const TControl& control = *child.control;
    const ScaledArea area = ControlArea(control);
    CanvasPainter painter(window_->Canvas(), fonts_, area, {area.x.Start(), area.y.Start(), area.x.Pixels(), area.y.Pixels()});
    switch (control.Kind) {
    case ControlKind::Button: PaintButton(painter, control); break;
    case ControlKind::Edit: PaintEdit(painter, control); break;
    case ControlKind::Memo: child.memo.Paint(painter, static_cast<const TMemo&>(control)); break;
    // Labels are painted by the label set on the form's own surface, never as children.
    case ControlKind::Label: break;
    }
    child.changed = false;
}
