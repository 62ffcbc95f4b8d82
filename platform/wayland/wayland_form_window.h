// A form's Wayland window: one canvas in memory for the form's drawing, its labels and its
// controls, which are painted onto it where they stand (no child surfaces), and kept out of the
// form's drawing as child windows are on X11.
#pragma once

#include "canvas_painter.h"
#include "driver.h"
#include "form_controls.h"
#include "memo_view.h"
#include "wayland_window.h"

#include <memory>
#include <vector>

class WaylandFormWindow : public FormWindow {
public:
    WaylandFormWindow(WaylandDisplay& display, GlyphFonts& fonts, TForm& form);

    // The compositor shows the window from its first picture on.
    void Show() override { shown_ = true; }
    int ClientWidth() const override { return window_->Canvas().Area().x.Units(); }
    int ClientHeight() const override { return window_->Canvas().Area().y.Units(); }
    void DefaultHandler(TMessage&) override {}
    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override { window_->Canvas().Line(pen, x0, y0, x1, y1); }
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override {
        window_->Canvas().Ellipse(pen, brush, left, top, right, bottom);
    }

    TForm& Form() const { return form_; }
    WaylandWindow& Window() const { return *window_; }
    // A seat's pointer moved over the window, to (x, y) of its client area.
    void PointerMoved(double x, double y);

    // Whether a paint has something to do: labels or controls to paint, or a picture the
    // compositor has not been given and may take now.
    bool Changed() const;
    // Whether a paint is due at once: the compositor has just taken the last picture, and there
    // are changes it has not been given.
    bool PaintDue() const { return shown_ && window_->PresentDue(); }
    // Paints the labels and controls whose text changed, and gives the compositor the picture.
    void Paint();

private:
    struct ChildControl {
        TControl* control;
        bool changed;
        MemoView memo;  // for a memo: what the canvas shows of it
    };
    void CreateChild(TControl& control);
    // A new canvas: the background alone. Everything on it is painted again.
    void Resized();
    CanvasPainter FormPainter();
    // Where a control stands on the canvas.
    ScaledArea ControlArea(const TControl& control) const;
    void PaintLabel(const TControl& label, const TRect& erase);
    void PaintChild(ChildControl& child);

    TForm& form_;
    GlyphFonts& fonts_;
    std::unique_ptr<WaylandWindow> window_;
    std::vector<ChildControl> children_;
    LabelSet labels_;
    bool anyChanged_ = true;
    bool shown_ = false;
};
