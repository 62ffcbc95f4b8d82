// What the drivers share of a form's controls: the walk that sets them up, the labels'
// bookkeeping of where their texts stand, and the font cache.
#include <gtest/gtest.h>

#include "font_cache.h"
#include "form_controls.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Labels one pixel high and as wide as their text, at their place.
TRect Measure(const TControl& label) {
    // Gives each label a rectangle one row high whose width is its caption's length; a label at
    // Left 0 captioned "second" gets Right 6, which the tests read back as old and new right
    // edges.
    return {label.Left, label.Top, label.Left + static_cast<int>(label.Caption().size()), label.Top + 1};
}

// One repaint as TakeChanged reports it; the defaulted equality lets whole vectors of them be
// compared in EXPECT_EQ.
struct Repaint {
    std::string name;
    int oldRight, newRight;
    bool operator==(const Repaint&) const = default;
};

class FormControlsTest : public testing::Test {
protected:
    // Builds two labels (indices 0 and 2) among a memo and a button, setting captions before
    // SetUpControls so each label's first rectangle already fits its name.
    FormControlsTest() {
        const std::pair<const char*, ControlKind> controls[] = {
            {"first", ControlKind::Label}, {"memo", ControlKind::Memo}, {"second", ControlKind::Label}, {"button", ControlKind::Button}};
        for (auto [name, kind] : controls) {
            form_.Controls.push_back(std::make_unique<TControl>(kind));
            form_.Controls.back()->Name = name;
            form_.Controls.back()->SetCaption(name);
        }
        // The callback collects the names of the non-label controls, which the first test expects
        // in creation order.
        SetUpControls(form_, labels_, [this](TControl& control) { children_.push_back(control.Name); });
    }

    TControl& Control(int i) { return *form_.Controls[static_cast<std::size_t>(i)]; }

    std::vector<Repaint> TakeChanged() {
        std::vector<Repaint> repaints;
        labels_.TakeChanged([&](const TControl& label, const TRect& old, const TRect& now) {
            repaints.push_back({label.Name, old.Right, now.Right});
        });
        return repaints;
    }

    TForm form_;
    int changes_ = 0;
    // Declared after changes_, so the counter is initialised before the set whose callback
    // increments it on each caption change.
    LabelSet labels_{Measure, [this] { ++changes_; }};
    std::vector<std::string> children_;
};

TEST_F(FormControlsTest, LabelsJoinTheSetAndEveryOtherControlGetsAChildInCreationOrder) {
    std::vector<std::string> labels;
    labels_.ForEach([&](const TControl& label, const TRect& shown) {
        labels.push_back(label.Name);
        EXPECT_EQ(shown.Right, label.Left + static_cast<int>(label.Name.size())) << "a label stands where its text is measured";
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(children_, (std::vector<std::string>{"memo", "button"}));
    EXPECT_TRUE(TakeChanged().empty());
}

// A label whose text changes twice before it is painted is painted once, over the text on the
// screen (the one painted last) and the newest one.
TEST_F(FormControlsTest, AChangedLabelIsRepaintedOnceOverItsPaintedAndItsNewText) {
    Control(2).SetCaption("a much longer text");
    Control(2).SetCaption("short");
    EXPECT_EQ(changes_, 2);
    // Only the painted text ("second", right edge 6) and the newest ("short", right edge 5)
    // appear; the 18-wide text in between is never reported.
    EXPECT_EQ(TakeChanged(), (std::vector<Repaint>{{"second", 6, 5}}));
    EXPECT_TRUE(TakeChanged().empty());
    Control(0).SetCaption("first");
    EXPECT_EQ(changes_, 2) << "an unchanged text is no change";
}

TEST(FontCache, OpensEachFaceHeightAndScaleOnceAndClosesEachOnce) {
    std::vector<std::tuple<std::string, int, int>> opened, closed;
    {
        // The opener returns the running count of opens, so handle n is the nth font opened, and
        // the closer looks its key up again at opened[n - 1].
        FontCache<int> fonts([&](const TFont& font, SurfaceScale scale) {
            opened.emplace_back(font.Name, font.Height, scale.Value());
            return static_cast<int>(opened.size());
        }, [&](int font) { closed.push_back(opened[static_cast<std::size_t>(font - 1)]); });
        TFont small, large, other, red;
        large.Height = -14;
        other.Name = "Arial";
        red.Color = clRed;
        EXPECT_EQ(fonts.Get(small), 1);
        EXPECT_EQ(fonts.Get(large), 2);
        EXPECT_EQ(fonts.Get(other), 3);
        EXPECT_EQ(fonts.Get(red), 1) << "colour is not part of a font";
        EXPECT_EQ(fonts.Get(small, SurfaceScale::In120ths(240)), 4) << "a font at another scale is another font";
        EXPECT_EQ(fonts.Get(small, SurfaceScale::In120ths(240)), 4);
        // Clear closes all four fonts the cache holds: three at the default scale and one at
        // 240/120.
        fonts.Clear();
        EXPECT_EQ(closed.size(), 4u);
        EXPECT_EQ(fonts.Get(small), 5) << "a font is opened again after a clear";
    }
    // Leaving the scope destroys the cache, which closes the fifth font, the one reopened after
    // Clear.
    EXPECT_EQ(opened.size(), 5u);
    EXPECT_EQ(closed.size(), 5u) << "the cache closes what it holds when it goes";
}

}  // namespace
