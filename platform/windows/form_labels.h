// The form's labels: they have no window of their own, but are painted on the form's surface,
// opaque and sized to their text.
#pragma once

#include "controls.h"
#include "font_cache.h"

#include <vector>

class FormLabels {
public:
    FormLabels(HWND form, FontCache& fonts, COLORREF background) : form_(form), fonts_(fonts), background_(background) {}

    // Takes the label into the form's painting and follows its text from now on.
    void Add(TControl& label);
    // Paints every label, each over its own background.
    void Paint(HDC dc);

private:
    struct Label {
        TControl* control;
        RECT shown;  // where its text stands on the form
    };

    RECT Bounds(const TControl& label);
    // Has the old and the new area of the text repainted.
    void TextChanged(Label& label);

    HWND form_;
    FontCache& fonts_;
    COLORREF background_;
    std::vector<Label> labels_;
};
