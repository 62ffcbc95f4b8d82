// A form's top-level X window: its frame settings, child controls, labels and drawing surface.
#pragma once

#include "canvas.h"
#include "connection.h"
#include "x11_control_painter.h"
#include "driver.h"
#include "form_controls.h"
#include "memo_view.h"
#include "x_event_handler.h"

#include <memory>
#include <vector>

class X11FormWindow : public FormWindow, public XEventHandler {
public:
    X11FormWindow(Connection& connection, TForm& form);
    ~X11FormWindow() override;

    void Show() override;
    int ClientWidth() const override { return area_.scale.UnitAt(width_); }
    int ClientHeight() const override { return area_.scale.UnitAt(height_); }
    void DefaultHandler(TMessage&) override {}
    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override { canvas_.Line(pen, x0, y0, x1, y1); }
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override {
        canvas_.Ellipse(pen, brush, left, top, right, bottom);
    }

    // True when the event belongs to this window or one of its controls; handles it then.
    bool Handle(const xcb_generic_event_t& event) override;
    // Repaints the labels and controls whose text changed since the last call.
    void PaintChanged();
    bool Changed() const { return anyChanged_; }
    TForm& Form() const { return form_; }
    Window Id() const { return window_; }

private:
    struct ChildControl {
        TControl* control;
        Window window;
        XftDraw* text;
        bool changed;
        MemoView memo;  // for a memo: what its window shows
    };
    void CreateChild(TControl& control);
    void SetIcon();
    X11ControlPainter FormPainter();
    // Where a control's window stands in the form's.
    ScaledArea ControlArea(const TControl& control) const;
    void HandleChild(ChildControl& child, const xcb_generic_event_t& event);
    void PaintChild(ChildControl& child);
    void PaintLabel(const TControl& label, const TRect& erase);
    void PaintExposed(const xcb_expose_event_t& expose);

    Connection& connection_;
    TForm& form_;
    // The layout's client area at the display's scale; the window's size in pixels, which the
    // window manager may change.
    const ScaledArea area_;
    Window window_;
    int width_, height_;
    X11Canvas canvas_;
    GC controlGc_;
    XftDraw* text_;
    std::vector<ChildControl> children_;
    LabelSet labels_;
    bool exposed_ = false;
    bool destroyed_ = false;  // by another client: nothing more may be done with it
    bool anyChanged_ = false;
};
