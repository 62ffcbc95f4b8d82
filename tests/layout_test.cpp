// The layout reader: a good layout makes the form, and every kind of mistake is an exception that
// names the line, so a broken layout never opens a half-made window.
#include <gtest/gtest.h>

#include "layout.h"

namespace {

// A form with the fields and handlers the layout can name; after loading, Caption1 and Lines1
// point at the label and memo the layout made.
class SampleForm : public TForm {
public:
    TLabel* Caption1 = nullptr;
    TMemo* Lines1 = nullptr;
    // Counts calls to Created, so the test can see that OnCreate was bound to this form's handler.
    int created = 0;
    void Created(TObject*) { ++created; }
    // Takes a close action as well, so its signature differs from the one OnCreate needs; the
    // HandlerOfAnotherKind case uses it to get "does not fit the event".
    void Closing(TObject*, TCloseAction&) {}
};

// Tells the reader the class name, fields and handlers the text may refer to; a name missing here
// gives "no field named" or "no handler named".
PublishedNames NamesOf(SampleForm& form) {
    PublishedNames names;
    names.ClassName = "TSampleForm";
    names.Field("Caption1", form.Caption1);
    names.Field("Lines1", form.Lines1);
    names.Method("Created", &form, &SampleForm::Created);
    names.Method("Closing", &form, &SampleForm::Closing);
    return names;
}

const char* kGood = R"(object Sample: TSampleForm
  Left = -5
  Caption = 'It''s here'
  Color = clBtnFace
  Font.Height = -11
  OnCreate = Created
  object Caption1: TLabel
    Caption = 'One'
    Font.Color = clRed
    ParentFont = False
  end
  object Lines1: TMemo
    ReadOnly = True
    Enabled = False
  end
end
)";

TEST(Layout, MakesTheFormItsControlsAndBindings) {
    SampleForm form;
    LoadLayout(form, kGood, NamesOf(form));
    EXPECT_EQ(form.Name, "Sample");
    EXPECT_EQ(form.Left, -5);
    EXPECT_EQ(form.Caption, "It's here");
    ASSERT_NE(form.Caption1, nullptr);
    EXPECT_EQ(form.Caption1->Caption(), "One");
    EXPECT_EQ(form.Caption1->Font.Color, clRed);
    EXPECT_EQ(form.Caption1->Font.Height, -11);  // from the form's font
    ASSERT_NE(form.Lines1, nullptr);
    EXPECT_TRUE(form.Lines1->ReadOnly);
    EXPECT_FALSE(form.Lines1->Enabled);
    ASSERT_TRUE(form.OnCreate);
    // Calling the bound event by hand shows that it reaches Created on this very form.
    form.OnCreate(&form);
    EXPECT_EQ(form.created, 1);
}

// The first occurrence of from in the good layout is replaced by to; message need only appear
// within the exception's text.
struct Mistake {
    const char* name;
    const char* from;
    const char* to;
    const char* message;
};

class LayoutMistake : public ::testing::TestWithParam<Mistake> {};

TEST_P(LayoutMistake, IsReportedWithItsLine) {
    std::string text = kGood;
    // Only the first match is replaced, so for MissingEnd the memo's end followed by the form's
    // end becomes the memo's end alone.
    text.replace(text.find(GetParam().from), std::string(GetParam().from).size(), GetParam().to);
    SampleForm form;
    try {
        LoadLayout(form, text, NamesOf(form));
        // FAIL returns from the test, so reaching it means LoadLayout accepted the broken text.
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message.find(GetParam().message), std::string::npos) << error.Message;
    }
}

// The last argument names each instance after its case, so a failure reads, for example,
// Cases/LayoutMistake.IsReportedWithItsLine/StrayQuote.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutMistake,
    ::testing::Values(Mistake{"OtherClass", "TSampleForm", "TOther", "line 1: the layout is of TOther, not TSampleForm"},
                      Mistake{"NotANumber", "Left = -5", "Left = 5px", "line 2: not a number: 5px"},
                      Mistake{"UnquotedText", "'It''s here'", "here", "line 3: not a quoted text"},
                      Mistake{"StrayQuote", "'It''s here'", "'It's here'", "line 3: stray quote"},
                      Mistake{"UnknownColour", "clBtnFace", "clPurple", "line 4: unknown colour: clPurple"},
                      Mistake{"UnknownProperty", "Font.Height", "Font.Size", "line 5: unknown property of a form: Font.Size"},
                      Mistake{"NoSuchHandler", "= Created", "= Made", "line 6: no handler named Made"},
                      Mistake{"HandlerOfAnotherKind", "= Created", "= Closing", "line 6: Closing does not fit the event"},
                      Mistake{"NoSuchField", "Caption1: TLabel", "Caption2: TLabel", "line 7: no field named Caption2"},
                      Mistake{"FieldOfAnotherClass", "Caption1: TLabel", "Caption1: TButton", "line 7: control Caption1 is not of its field's class"},
                      Mistake{"UnknownControlClass", "Lines1: TMemo", "Lines1: TGrid", "line 12: unknown control class: TGrid"},
                      Mistake{"PropertyOfAnotherControl", "ReadOnly", "Cancel", "line 13: unknown property of Lines1: Cancel"},
                      Mistake{"NotTrueOrFalse", "Enabled = False", "Enabled = No", "line 14: not True or False: No"},
                      Mistake{"MissingEnd", "  end\nend\n", "  end\n", "the layout ends before its last \"end\""},
                      Mistake{"TextAfterTheEnd", "  end\nend\n", "  end\nend\nLeft = 1\n", "line 17: text after the form's end"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
