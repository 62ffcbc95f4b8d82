// Labels on the form's surface: repainted with the form in WM_PAINT, and invalidated over
// their old and new text when their text changes.
#include "form_labels.h"

void FormLabels::Add(TControl& label) {
    labels_.push_back({&label, Bounds(label)});
    std::size_t index = labels_.size() - 1;
    label.OnTextChanged = [this, index](TControl&) { TextChanged(labels_[index]); };
}

void FormLabels::Paint(HDC dc) {
    SetBkColor(dc, background_);
    for (const Label& label : labels_) {
        const TControl& control = *label.control;
        Selection font(dc, fonts_.Get(control.Font));
        SetTextColor(dc, control.Font.Color);
        ExtTextOutA(dc, control.Left, control.Top, ETO_OPAQUE, &label.shown, control.Caption().data(),
                    static_cast<UINT>(control.Caption().size()), nullptr);
    }
}

RECT FormLabels::Bounds(const TControl& label) {
    WindowDC dc(form_);
    Selection font(dc, fonts_.Get(label.Font));
    SIZE size{};
    GetTextExtentPoint32A(dc, label.Caption().data(), static_cast<int>(label.Caption().size()), &size);
    return {label.Left, label.Top, label.Left + size.cx, label.Top + size.cy};
}

void FormLabels::TextChanged(Label& label) {
    InvalidateRect(form_, &label.shown, TRUE);
    label.shown = Bounds(*label.control);
    InvalidateRect(form_, &label.shown, TRUE);
}
