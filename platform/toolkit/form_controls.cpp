// The bookkeeping of a form's labels, and the walk that sets up its controls.
#include "form_controls.h"

#include <algorithm>

namespace {

// A rectangle with no area: zero or negative width or height, as {5, 5, 5, 9}, which is 0 wide.
bool Empty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

}  // namespace

TRect Union(const TRect& a, const TRect& b) {
    // An empty side is skipped rather than widened into, so joining {0, 0, 0, 0} with {10, 10, 20,
    // 20} gives {10, 10, 20, 20}, not {0, 0, 20, 20}.
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

void LabelSet::Add(TControl& label) {
    std::size_t index = labels_.size();
    labels_.push_back({&label, measure_(label), false});
    // The callback keeps an index, not a pointer, because a later push_back may move labels_;
    // labels are never removed, so the index stays valid. It replaces any OnTextChanged the label
    // had, and it uses this set for as long as the label's text can change.
    label.OnTextChanged = [this, index](TControl&) {
        labels_[index].changed = true;
        changed_();
    };
}

void LabelSet::TakeChanged(const std::function<void(const TControl& label, const TRect& old, const TRect& now)>& repaint) {
    for (Label& label : labels_) {
        if (!label.changed) continue;
        TRect old = label.shown;
        label.shown = measure_(*label.control);
        // The new bounds are stored and the flag cleared before repaint runs, so a text changed
        // during repaint is taken on the next call.
        label.changed = false;
        repaint(*label.control, old, label.shown);
    }
}

void LabelSet::ForEach(const std::function<void(const TControl& label, const TRect& shown)>& paint) const {
    for (const Label& label : labels_) paint(*label.control, label.shown);
}

namespace {

// The frame's width on each side and the caption's height on such a desktop.
constexpr int kFrame = 4;
constexpr int kCaption = 19;

}  // namespace

int LayoutClientWidth(const TForm& form) { return form.Width - 2 * kFrame; }
// For a form 300 × 200, the client area is 292 × 173.
int LayoutClientHeight(const TForm& form) { return form.Height - kCaption - 2 * kFrame; }

void SetUpControls(TForm& form, LabelSet& labels, const std::function<void(TControl&)>& makeChild) {
    for (auto& control : form.Controls) {
        if (control->Kind == ControlKind::Label) labels.Add(*control);
        else makeChild(*control);
    }
}
