// The form's labels: they have no window of their own, but are painted on the form's surface,
// opaque and sized to their text, at most once every 16 ms while their texts change.
#pragma once

#include "font_cache.h"
#include "form_controls.h"
#include "paint_pacer.h"

class FormLabels {
public:
    FormLabels(HWND form, FontCache<HFONT>& fonts, COLORREF background)
        : form_(form),
          fonts_(fonts),
          background_(background),
          pacer_(form, [this] { InvalidateChanged(); }),
          labels_([this](const TControl& label) { return Bounds(label); }, [this] { pacer_.Changed(); }) {}

    // The labels' bookkeeping, for the form's controls to join.
    LabelSet& Labels() { return labels_; }
    // Handles the form's WM_PAINT: paints every label, each over its own background.
    void Paint();
    // Handles the form's WM_TIMER if it is the labels'; true when it was.
    bool Timer(WPARAM id) { return pacer_.Timer(id); }

private:
    TRect Bounds(const TControl& label);
    // Has the old and the new area of each changed label's text repainted.
    void InvalidateChanged();

    HWND form_;
    FontCache<HFONT>& fonts_;
    COLORREF background_;
    PaintPacer pacer_;
    LabelSet labels_;
};
