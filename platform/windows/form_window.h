// A form's top-level window over USER32: its frame, its child controls, its labels and its
// drawing surface. Every message of the window passes through the form's Dispatch.
#pragma once

#include "driver.h"
#include "font_cache.h"
#include "form_labels.h"
#include "gdi_canvas.h"
#include "gdi_objects.h"
#include "memo_window.h"

#include <memory>
#include <vector>

class Win32FormWindow : public FormWindow {
public:
    // Registers the window class of the forms; once, before the first form window is made.
    static void RegisterWindowClass(HINSTANCE instance);

    Win32FormWindow(HINSTANCE instance, TForm& form);
    ~Win32FormWindow() override;
    Win32FormWindow(const Win32FormWindow&) = delete;
    Win32FormWindow& operator=(const Win32FormWindow&) = delete;

    void Show() override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    // Paints the form's background and labels, paces their repaints; hands everything else to
    // DefWindowProc.
    void DefaultHandler(TMessage& message) override;
    void Line(const TPen& pen, int x0, int y0, int x1, int y1) override { canvas_.Line(pen, x0, y0, x1, y1); }
    void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) override {
        canvas_.Ellipse(pen, brush, left, top, right, bottom);
    }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // A button or edit box: the system's own control.
    void CreateSystemControl(HINSTANCE instance, TControl& control);

    TForm& form_;
    const COLORREF backgroundColor_;
    GdiObject<HBRUSH> background_;
    FontCache<HFONT> fonts_;
    const HWND window_;
    FormLabels labels_;
    std::vector<std::unique_ptr<MemoWindow>> memos_;
    GdiCanvas canvas_;
};
