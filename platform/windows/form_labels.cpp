// Labels on the form's surface: repainted with the form in WM_PAINT, and invalidated over
// their old and new text when the pacer lets their changed text be painted.
#include "form_labels.h"

void FormLabels::Add(TControl& label) {
    labels_.push_back({&label, Bounds(label), false});
    std::size_t index = labels_.size() - 1;
    label.OnTextChanged = [this, index](TControl&) {
        labels_[index].changed = true;
        pacer_.Changed();
    };
}

void FormLabels::Paint() {
    pacer_.Painting();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(form_, &paint);
    SetBkColor(dc, background_);
    for (const Label& label : labels_) {
        const TControl& control = *label.control;
        Selection font(dc, fonts_.Get(control.Font));
        SetTextColor(dc, control.Font.Color);
        ExtTextOutA(dc, control.Left, control.Top, ETO_OPAQUE, &label.shown, control.Caption().data(),
                    static_cast<UINT>(control.Caption().size()), nullptr);
    }
    EndPaint(form_, &paint);
}

RECT FormLabels::Bounds(const TControl& label) {
    WindowDC dc(form_);
    Selection font(dc, fonts_.Get(label.Font));
    SIZE size{};
    GetTextExtentPoint32A(dc, label.Caption().data(), static_cast<int>(label.Caption().size()), &size);
    return {label.Left, label.Top, label.Left + size.cx, label.Top + size.cy};
}

void FormLabels::InvalidateChanged() {
    for (Label& label : labels_) {
        if (!label.changed) continue;
        InvalidateRect(form_, &label.shown, TRUE);
        label.shown = Bounds(*label.control);
        InvalidateRect(form_, &label.shown, TRUE);
        label.changed = false;
    }
}
