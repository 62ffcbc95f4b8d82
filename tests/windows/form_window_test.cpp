// The main window on Windows, made by the Win32 driver from the layout resource and driven
// in-process: its frame, the system's own controls, the memo's text, message routing, the
// labels' repainting and drawing on the canvas. Needs a display for Wine. Its closing ends the
// application for good, so it has a test program of its own (form_close_test).
#include "log_stream.h"
#include "principal.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

HWND Window() { return FindWindowA("TForm", "Corvane"); }

// Handles messages until nothing of the window waits to be painted.
bool PaintedAll() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        Application->ProcessMessages();
        if (!GetUpdateRect(Window(), nullptr, FALSE)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string Text(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64];
    return std::string(name, static_cast<std::size_t>(GetClassNameA(window, name, sizeof name)));
}

// The child windows in creation order: each new child goes below the others.
std::vector<HWND> Children() {
    std::vector<HWND> children;
    for (HWND child = GetWindow(Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    return children;
}

COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(Window());
    COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(Window(), dc);
    return color;
}

// Whether a pixel of this colour stands in the rows of a label, right of x.
bool ColorRightOf(COLORREF color, int x, int top) {
    for (int row = top; row < top + 13; ++row)
        for (int column = x; column < x + 150; ++column)
            if (Pixel(column, row) == color) return true;
    return false;
}

const COLORREF kFace = GetSysColor(COLOR_BTNFACE);

class FormWindowTest : public testing::Test {
protected:
    // One main window for the whole program, as in the application.
    static void SetUpTestSuite() {
        if (Form1) return;
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Show();
    }
    void SetUp() override { ASSERT_TRUE(PaintedAll()); }
};

TEST_F(FormWindowTest, FrameHasTheLayoutsOuterBoundsAndCaption) {
    ASSERT_TRUE(Window()) << "no form window with the caption Corvane";
    RECT outer;
    GetWindowRect(Window(), &outer);
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.top, 114);
    EXPECT_EQ(outer.right - outer.left, 696);
    EXPECT_EQ(outer.bottom - outer.top, 376);
    RECT client;
    GetClientRect(Window(), &client);
    EXPECT_EQ(Form1->ClientWidth(), client.right);
    EXPECT_EQ(Form1->ClientHeight(), client.bottom);
    auto style = static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_STYLE));
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
}

TEST_F(FormWindowTest, ControlsAreTheSystemsOwnAndDisabled) {
    struct Expected {
        const char* windowClass;
        RECT bounds;  // in the form's client area
        const char* text;
        DWORD style;  // bits that must be set
    };
    const Expected expected[] = {
        {"Button", {272, 296, 347, 321}, "Copy", WS_DISABLED},
        {"Edit", {464, 88, 585, 109}, "", WS_DISABLED},
        {"Edit", {8, 8, 385, 113}, nullptr, WS_DISABLED | ES_MULTILINE | ES_READONLY},
    };
    std::vector<HWND> children = Children();
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STRCASEEQ(ClassOf(children[i]).c_str(), expected[i].windowClass);
        RECT bounds;
        GetWindowRect(children[i], &bounds);
        MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_EQ(bounds.left, expected[i].bounds.left);
        EXPECT_EQ(bounds.top, expected[i].bounds.top);
        EXPECT_EQ(bounds.right, expected[i].bounds.right);
        EXPECT_EQ(bounds.bottom, expected[i].bounds.bottom);
        if (expected[i].text) {
            EXPECT_EQ(Text(children[i]), expected[i].text);
        }
        auto style = static_cast<DWORD>(GetWindowLongPtrA(children[i], GWL_STYLE));
        EXPECT_EQ(style & expected[i].style, expected[i].style);
    }
}

TEST_F(FormWindowTest, MemoHoldsEveryEntryAndShowsTheNewest) {
    HWND memo = Children().back();
    std::string text;
    for (int i = 0; i < Form1->Memo1->Lines->Count(); ++i) text += (*Form1->Memo1->Lines)[i] + "\r\n";
    EXPECT_EQ(Text(memo), text);

    // More entries than the memo shows; a record brings its own CR LF.
    for (int i = 0; i < 40; ++i) {
        std::string entry = "entry " + std::to_string(i) + (i % 2 ? "\r\n" : "");
        Form1->Memo1->Lines->Add(entry);
        text += entry + "\r\n";
    }
    EXPECT_EQ(Text(memo), text);
    int lines = static_cast<int>(SendMessageA(memo, EM_GETLINECOUNT, 0, 0));
    int first = static_cast<int>(SendMessageA(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 0);
    // The last line is in view: the memo shows fewer than 10 lines of its font.
    EXPECT_GT(first + 10, lines - 1);
}

TEST_F(FormWindowTest, MouseMoveReachesTheFormsHandler) {
    struct Case {
        int x, y;
        const char* readout;
    };
    for (const Case& c : {Case{37, 204, "X = 37 , 204"}, Case{-12, 40, "X = -12 , 40"}}) {
        LPARAM point = static_cast<LPARAM>((c.x & 0xFFFF) | (c.y & 0xFFFF) << 16);
        EXPECT_EQ(SendMessageA(Window(), WM_MOUSEMOVE, 0, point), 0);
        EXPECT_EQ(Form1->Label2->Caption(), c.readout);
    }
}

TEST_F(FormWindowTest, LabelRepaintsItsOldAndNewText) {
    const COLORREF blue = RGB(0, 0, 255);
    Form1->Label3->SetCaption("X = 125 , Y = 117");
    ASSERT_TRUE(PaintedAll());
    EXPECT_TRUE(ColorRightOf(blue, 80, 264));

    // A shorter text: the rest of the old one is wiped.
    Form1->Label3->SetCaption("X");
    ASSERT_TRUE(PaintedAll());
    EXPECT_TRUE(ColorRightOf(blue, 40, 264));
    EXPECT_FALSE(ColorRightOf(blue, 52, 264));
}

TEST_F(FormWindowTest, CanvasDrawsTrailsAndExclusiveOrMarkersOutsideTheControls) {
    // The tracks at their start positions, where the creation handler puts them (it opens the log,
    // so the log is closed first), and nothing drawn: the window repainted whole.
    logFile.close();
    Form1->FormCreate(Form1);
    InvalidateRect(Window(), nullptr, TRUE);
    ASSERT_TRUE(PaintedAll());

    const COLORREF inverted = kFace ^ 0xFFFFFF;
    HWND memo = Children().back();
    // The memo's own pixels, from the corner of its frame at (8, 8) of the form.
    HDC memoDc = GetWindowDC(memo);
    // Track 3 starts at (100, 100), inside the memo: its start mark must not show there.
    std::array<COLORREF, 4> underMemo{};
    for (int i = 0; i < 4; ++i) underMemo[i] = GetPixel(memoDc, 100 + i - 8, 100 - 8);

    Form1->MoveTrack(2, 60, 0);   // (150, 150) to (210, 150)
    Form1->MoveTrack(3, 10, 30);  // (100, 100) to (110, 130)

    EXPECT_EQ(Pixel(180, 150), RGB(0, 128, 0));  // the trail, copied in its colour
    EXPECT_EQ(Pixel(213, 150), inverted);        // the marker's white interior, exclusive-or'ed
    EXPECT_EQ(Pixel(153, 149), inverted);        // the mark left at the start
    EXPECT_EQ(Pixel(113, 130), inverted);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetPixel(memoDc, 100 + i - 8, 100 - 8), underMemo[i]) << i;
    ReleaseDC(memo, memoDc);

    // The next step removes the marker: off the new segment its pixels are the face again.
    Form1->MoveTrack(2, 0, 40);  // (210, 150) to (210, 190)
    EXPECT_EQ(Pixel(213, 148), kFace);
    EXPECT_EQ(Pixel(213, 152), kFace);
    EXPECT_EQ(Pixel(210, 170), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(213, 190), inverted);
}

}  // namespace
