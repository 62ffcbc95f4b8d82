// The main window as the layout makes it: caption, frame, controls with their texts and states,
// and the device lines that start-up writes into the memo for Xvfb's own devices.
#include <gtest/gtest.h>

#include "in_process_program.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <thread>

namespace {

struct ControlCase {
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    const char* text;
    TColor color;
    bool enabled;
};

class MainWindowControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(MainWindowControls, StandWhereTheLayoutPutsThem) {
    TForm1& form = InProcessProgram::Get().Form();
    const ControlCase& expected = GetParam();
    const TControl* control = nullptr;
    for (auto& made : form.Controls)
        if (made->Name == expected.name) control = made.get();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Kind, expected.kind);
    EXPECT_EQ(control->Left, expected.left);
    EXPECT_EQ(control->Top, expected.top);
    EXPECT_EQ(control->Width, expected.width);
    EXPECT_EQ(control->Height, expected.height);
    EXPECT_EQ(control->Caption(), expected.text);
    EXPECT_EQ(control->Font.Color, expected.color);
    EXPECT_EQ(control->Font.Height, -11);
    EXPECT_EQ(control->Enabled, expected.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, MainWindowControls,
    ::testing::Values(ControlCase{"Label1", ControlKind::Label, 104, 328, 32, 13, "Label1", clWindowText, true},
                      ControlCase{"Label2", ControlKind::Label, 40, 248, 32, 13, "Label2", clFuchsia, true},
                      ControlCase{"Label3", ControlKind::Label, 40, 264, 32, 13, "Label3", clBlue, true},
                      ControlCase{"Label4", ControlKind::Label, 40, 280, 32, 13, "Label4", clGreen, true},
                      ControlCase{"Label5", ControlKind::Label, 40, 296, 32, 13, "Label5", clRed, true},
                      ControlCase{"Label6", ControlKind::Label, 416, 304, 32, 13, "Label6", clWindowText, true},
                      ControlCase{"btnCopy", ControlKind::Button, 272, 296, 75, 25, "Copy", clWindowText, false},
                      ControlCase{"Edit1", ControlKind::Edit, 464, 88, 121, 21, "", clWindowText, false},
                      ControlCase{"Memo1", ControlKind::Memo, 8, 8, 377, 105, "", clWindowText, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, HasItsControlsBoundToItsFieldsInCreationOrder) {
    TForm1& form = InProcessProgram::Get().Form();
    std::vector<const TControl*> fields = {form.Label1, form.Label2,  form.Label3, form.Label4, form.Label5,
                                           form.Label6, form.btnCopy, form.Edit1,  form.Memo1};
    ASSERT_EQ(form.Controls.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(form.Controls[i].get(), fields[i]) << i;
    EXPECT_TRUE(form.btnCopy->Cancel);
    EXPECT_EQ(form.btnCopy->TabOrder, 0);
    EXPECT_EQ(form.Edit1->TabOrder, 1);
    EXPECT_EQ(form.Memo1->TabOrder, 2);
    EXPECT_TRUE(form.Memo1->ReadOnly);
}

// The first lines of the memo are the devices of a fresh Xvfb: its pointers first, then its
// keyboards, each mouse also entered in the table.
TEST(MainWindow, MemoListsTheDisplaysDevices) {
    TForm1& form = InProcessProgram::Get().Form();
    std::vector<std::string> expected = {"0 4  Mouse", "Amouse[0] = 4", "1 6  Mouse", "Amouse[1] = 6", "2 5  Keyboard", "3 7  Keyboard"};
    ASSERT_GE(form.Memo1->Lines->Count(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*form.Memo1->Lines)[static_cast<int>(i)], expected[i]);
}

// The memo shows its newest rows, the newest at the bottom, in the disabled text colour; the
// rows it no longer shows leave nothing behind.
TEST(MainWindow, MemoShowsItsNewestRowsInGreyAtTheBottom) {
    InProcessProgram& program = InProcessProgram::Get();
    TMemo& memo = *program.Form().Memo1;
    Window window = 0;
    for (Window child : program.Client().Children(program.FormWindow()))
        if (program.Client().GetGeometry(child).width == memo.Width) window = child;
    ASSERT_NE(window, 0u);
    // Inside the memo's sunken edge, two pixels wide.
    constexpr int kEdge = 2;
    const int insideWidth = memo.Width - 2 * kEdge, insideHeight = memo.Height - 2 * kEdge;
    constexpr std::uint32_t kFace = 0xD4D0C8, kGrayText = 0x808080;
    std::vector<std::uint32_t> ink;
    // The rows of pixels (in the memo's coordinates) that hold text, top first.
    auto textRows = [&] {
        program.Pump();
        auto pixels = program.Client().Pixels(window, kEdge, kEdge, insideWidth, insideHeight);
        std::vector<int> rows;
        for (int y = 0; y < insideHeight; ++y) {
            auto row = pixels.begin() + y * insideWidth;
            if (std::any_of(row, row + insideWidth, [&](std::uint32_t pixel) { return pixel != kFace; })) rows.push_back(kEdge + y);
            std::copy_if(row, row + insideWidth, std::back_inserter(ink), [&](std::uint32_t pixel) { return pixel != kFace; });
        }
        return rows;
    };

    for (int i = 0; i < 20; ++i) memo.Lines->Add("");
    EXPECT_EQ(textRows(), std::vector<int>{}) << "rows no longer shown left text behind";
    memo.Lines->Add("Mistrel");
    std::vector<int> newest = textRows();
    ASSERT_FALSE(newest.empty());
    memo.Lines->Add("");
    std::vector<int> moved = textRows();
    ASSERT_EQ(moved.size(), newest.size());
    int rowHeight = newest.front() - moved.front();
    ASSERT_GT(rowHeight, 0);
    for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i], newest[i] - rowHeight) << i;

    // The newest entry stood in the lowest row that fits the memo whole.
    int lowestRow = kEdge + (insideHeight / rowHeight - 1) * rowHeight;
    EXPECT_GE(newest.front(), lowestRow);
    EXPECT_LT(newest.back(), lowestRow + rowHeight);
    // Disabled: grey text, blended into the face at its edges, nothing darker.
    EXPECT_NE(std::find(ink.begin(), ink.end(), kGrayText), ink.end());
    for (std::uint32_t pixel : ink)
        ASSERT_TRUE((pixel >> 16 & 0xFF) >= 0x80 && (pixel >> 8 & 0xFF) >= 0x80 && (pixel & 0xFF) >= 0x80) << std::hex << pixel;
}

// The memo moves its rows up as new ones come; where the rows it moves stand under another
// window, the server has nothing to copy, and the memo paints them again: what shows of it is
// what painting it whole shows.
TEST(MainWindow, MemoRowsMovedFromUnderAnotherWindowArePaintedAgain) {
    InProcessProgram& program = InProcessProgram::Get();
    TMemo& memo = *program.Form().Memo1;
    Display* display = program.Client().display();
    Window window = 0;
    for (Window child : program.Client().Children(program.FormWindow()))
        if (program.Client().GetGeometry(child).width == memo.Width) window = child;
    ASSERT_NE(window, 0u);
    for (int i = 0; i < 20; ++i) memo.Lines->Add("row " + std::to_string(i));
    program.Pump();

    // Another window over the memo's lower half.
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int uncovered = memo.Height / 2;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), x, y + uncovered, static_cast<unsigned>(memo.Width),
                                       static_cast<unsigned>(memo.Height - uncovered), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    program.Pump();

    memo.Lines->Add("row 20");
    program.Pump();
    const XClient::Picture moved = program.Client().Pixels(window, 0, 0, memo.Width, uncovered);
    // Cleared, the memo is exposed and painted whole.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
    program.Pump();
    const XClient::Picture whole = program.Client().Pixels(window, 0, 0, memo.Width, uncovered);
    XDestroyWindow(display, cover);
    XSync(display, False);
    program.Pump();
    const auto difference = std::mismatch(whole.begin(), whole.end(), moved.begin());
    EXPECT_EQ(difference.first, whole.end()) << "differs at (" << (difference.first - whole.begin()) % memo.Width << ", "
                                             << (difference.first - whole.begin()) / memo.Width << ")";
}

TEST(MainWindow, OpensWithItsCaptionFrameAndIconAndTakesTheFocus) {
    InProcessProgram& program = InProcessProgram::Get();
    XClient& client = program.Client();
    Window window = program.FormWindow();
    EXPECT_EQ(client.Name(window), "Corvane");
    auto geometry = client.GetGeometry(window);
    EXPECT_EQ(geometry.x, 192);
    EXPECT_EQ(geometry.y, 114);
    EXPECT_EQ(geometry.width, 688);
    EXPECT_EQ(geometry.height, 349);
    EXPECT_EQ(program.Form().ClientWidth(), 688);
    EXPECT_EQ(program.Form().ClientHeight(), 349);
    EXPECT_EQ(client.Focus(), window);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(client.display(), window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);

    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(client.display(), window, XInternAtom(client.display(), "_NET_WM_ICON", False), 0, 4096, False, XA_CARDINAL, &type,
                       &format, &items, &after, &data);
    ASSERT_NE(data, nullptr);
    const auto* icon = reinterpret_cast<const unsigned long*>(data);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    EXPECT_EQ(items, 2u + 32 * 32);
    XFree(data);
}

// The memo, the edit box and the button are child windows at their layout bounds: they clip the
// drawing on the form.
TEST(MainWindow, ChildWindowsStandAtTheirControlsBounds) {
    InProcessProgram& program = InProcessProgram::Get();
    std::vector<std::array<int, 4>> bounds;
    for (Window child : program.Client().Children(program.FormWindow())) {
        XWindowAttributes a;
        XGetWindowAttributes(program.Client().display(), child, &a);
        bounds.push_back({a.x, a.y, a.width, a.height});
    }
    std::vector<std::array<int, 4>> expected = {{272, 296, 75, 25}, {464, 88, 121, 21}, {8, 8, 377, 105}};
    EXPECT_EQ(bounds, expected);
}

// Labels are painted on the form: their text shows in the font colour of each.
TEST(MainWindow, LabelsShowTheirTextInTheirColours) {
    InProcessProgram& program = InProcessProgram::Get();
    for (const TLabel* label : {program.Form().Label2, program.Form().Label3, program.Form().Label4, program.Form().Label5}) {
        auto pixels = program.Client().Pixels(program.FormWindow(), label->Left, label->Top, label->Width, label->Height);
        EXPECT_NE(std::find(pixels.begin(), pixels.end(), Rgb(label->Font.Color)), pixels.end()) << label->Name;
    }
}

// The toolkit's error box shows the message (and says it on standard error) until it is closed.
TEST(MainWindow, ShowExceptionShowsAnErrorBoxUntilItIsClosed) {
    InProcessProgram& program = InProcessProgram::Get();
    bool boxShown = false;
    std::thread user([&] {
        XClient client(program.Display());
        auto box = client.WaitForWindow("Error");
        boxShown = box.has_value();
        if (box) client.RequestClose(*box);
    });
    ::testing::internal::CaptureStderr();
    Exception error("the layout is broken");
    Application->ShowException(&error);
    user.join();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mistrel: the layout is broken\n");

    // The box took the focus; the window gets it back, as the tests after this one find it.
    XClient& client = program.Client();
    XSetInputFocus(client.display(), program.FormWindow(), RevertToParent, CurrentTime);
    EXPECT_TRUE(program.PumpUntil([&] { return client.Focus() == program.FormWindow(); }));
}

}  // namespace
