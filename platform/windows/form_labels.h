// The form's labels: they have no window of their own, but are painted on the form's surface,
// opaque and sized to their text, at most once every 16 ms while their texts change.
#pragma once

#include "controls.h"
#include "font_cache.h"
#include "paint_pacer.h"

#include <vector>

class FormLabels {
public:
    FormLabels(HWND form, FontCache& fonts, COLORREF background)
        : form_(form), fonts_(fonts), background_(background), pacer_(form, [this] { InvalidateChanged(); }) {}

    // Takes the label into the form's painting and follows its text from now on.
    void Add(TControl& label);
    // Handles the form's WM_PAINT: paints every label, each over its own background.
    void Paint();
    // Handles the form's WM_TIMER if it is the labels'; true when it was.
    bool Timer(WPARAM id) { return pacer_.Timer(id); }

private:
    struct Label {
        TControl* control;
        RECT shown;  // where its text stands on the form
        bool changed;
    };

    RECT Bounds(const TControl& label);
    // Has the old and the new area of each changed label's text repainted.
    void InvalidateChanged();

    HWND form_;
    FontCache& fonts_;
    COLORREF background_;
    std::vector<Label> labels_;
    PaintPacer pacer_;
};
