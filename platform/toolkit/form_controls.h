// A form's controls as a driver sets them up: the labels, which have no window of their own but
// stand on the form's surface sized to their text, and the other controls, each in a child window
// the driver makes. The label set keeps where each label's text stands and which texts changed
// since they were last painted; the driver measures the text and paints.
#pragma once

#include "forms.h"

#include <functional>
#include <vector>

// A rectangle of a client area: its left and top edges are in it, its right and bottom ones not.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The smallest rectangle that holds both; an empty one adds nothing.
TRect Union(const TRect& a, const TRect& b);

class LabelSet {
public:
    using Measure = std::function<TRect(const TControl& label)>;
    // measure gives the bounds of a label's text where it stands; changed is told whenever a
    // label's text changes.
    LabelSet(Measure measure, std::function<void()> changed) : measure_(std::move(measure)), changed_(std::move(changed)) {}
    LabelSet(const LabelSet&) = delete;
    LabelSet& operator=(const LabelSet&) = delete;

    // Takes the label in where its text stands now, and follows its text from now on.
    void Add(TControl& label);
    // Hands each label whose text has changed since the last call to repaint, with the bounds
    // its old text had and those of its new text, which is where it stands from then on.
    void TakeChanged(const std::function<void(const TControl& label, const TRect& old, const TRect& now)>& repaint);
    // Hands every label to paint, with where its text stands.
    void ForEach(const std::function<void(const TControl& label, const TRect& shown)>& paint) const;

private:
    struct Label {
        TControl* control;
        TRect shown;
        bool changed;
    };

    Measure measure_;
    std::function<void()> changed_;
    std::vector<Label> labels_;
};

// The client area's size for a form's outer size: the layout's sizes are those of a window with
// the frame and caption of a Windows-like desktop, and every driver keeps the client area.
int LayoutClientWidth(const TForm& form);
int LayoutClientHeight(const TForm& form);

// Sets up the form's controls in creation order: its labels join labels; every other control is
// handed to makeChild, which makes its child window and follows its text.
void SetUpControls(TForm& form, LabelSet& labels, const std::function<void(TControl&)>& makeChild);
