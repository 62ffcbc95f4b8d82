// Labels on the form's surface: repainted with the form in WM_PAINT, and invalidated over
// their old and new text when the pacer lets their changed text be painted.
#include "form_labels.h"

#include "gdi_objects.h"

namespace {

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

void FormLabels::Paint() {
    pacer_.Painting();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(form_, &paint);
    SetBkColor(dc, background_);
    labels_.ForEach([&](const TControl& label, const TRect& shown) {
        Selection font(dc, fonts_.Get(label.Font));
        SetTextColor(dc, label.Font.Color);
        RECT box = ToRect(shown);
        ExtTextOutA(dc, label.Left, label.Top, ETO_OPAQUE, &box, label.Caption().data(), static_cast<UINT>(label.Caption().size()), nullptr);
    });
    EndPaint(form_, &paint);
}

TRect FormLabels::Bounds(const TControl& label) {
    WindowDC dc(form_);
    Selection font(dc, fonts_.Get(label.Font));
    SIZE size{};
    GetTextExtentPoint32A(dc, label.Caption().data(), static_cast<int>(label.Caption().size()), &size);
    return {label.Left, label.Top, label.Left + static_cast<int>(size.cx), label.Top + static_cast<int>(size.cy)};
}

void FormLabels::InvalidateChanged() {
    labels_.TakeChanged([this](const TControl&, const TRect& old, const TRect& now) {
        RECT oldBox = ToRect(old), newBox = ToRect(now);
        InvalidateRect(form_, &oldBox, TRUE);
        InvalidateRect(form_, &newBox, TRUE);
    });
}
