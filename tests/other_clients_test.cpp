// What any other client of the X server can do to the program's window. Events it forges with
// SendEvent (focus, crossing, size, destruction) change nothing: only the server's own count. A
// control's window it destroys makes the program's requests about it fail: each such X error is
// one line on standard error, and the program goes on.
#include <gtest/gtest.h>

#include "log_records.h"
#include "running_program.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 20;

// The focus or pointer as a case needs it before the forgery.
enum class Focus { Window, Root, FollowsPointerOutside, FollowsPointerInside };

struct Forgery {
    const char* name;
    Focus focus;
    int type;  // of the event sent
    int detail;
    bool recorded;  // whether the moves that follow are recorded
};

const Forgery forgeries[] = {
    {"FocusInWhileTheRootHasTheFocus", Focus::Root, FocusIn, NotifyNonlinear, false},
    {"FocusOutWhileTheWindowHasTheFocus", Focus::Window, FocusOut, NotifyNonlinear, true},
    {"EnterWhileTheFocusFollowsThePointerOutside", Focus::FollowsPointerOutside, EnterNotify, NotifyNonlinear, false},
    {"LeaveWhileTheFocusFollowsThePointerInside", Focus::FollowsPointerInside, LeaveNotify, NotifyNonlinear, true},
    {"DestroyNotify", Focus::Window, DestroyNotify, 0, true},
};

void PrintTo(const Forgery& forgery, std::ostream* out) { *out << forgery.name; }

void WarpPointer(Display* display, int x, int y) {
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
}

void Arrange(RunningProgram& running, Focus focus) {
    Display* display = running.display();
    XClient::Geometry window = running.client->GetGeometry(running.window);
    switch (focus) {
    case Focus::Window: break;
    case Focus::Root: running.client->FocusRoot(); break;
    case Focus::FollowsPointerOutside:
    case Focus::FollowsPointerInside:
        // Below the memo and left of the other controls: the form itself.
        if (focus == Focus::FollowsPointerInside) WarpPointer(display, window.x + 200, window.y + 200);
        else WarpPointer(display, window.x + window.width + 100, window.y + window.height + 100);
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        break;
    }
}

// Sent with an empty event mask, the event goes to the client that made the window: the program.
void Forge(RunningProgram& running, const Forgery& forgery) {
    XEvent event{};
    event.type = forgery.type;
    switch (forgery.type) {
    case FocusIn:
    case FocusOut:
        event.xfocus.window = running.window;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = forgery.detail;
        break;
    case EnterNotify:
    case LeaveNotify:
        event.xcrossing.window = running.window;
        event.xcrossing.root = DefaultRootWindow(running.display());
        event.xcrossing.mode = NotifyNormal;
        event.xcrossing.detail = forgery.detail;
        event.xcrossing.same_screen = True;
        event.xcrossing.focus = True;
        break;
    case DestroyNotify:
        event.xdestroywindow.event = running.window;
        event.xdestroywindow.window = running.window;
        break;
    }
    XSendEvent(running.display(), running.window, False, NoEventMask, &event);
}

class ForgedEvent : public ::testing::TestWithParam<Forgery> {};

// The forgery, moves of one mouse, then the focus given back to the window and moves of another
// kind: only the server's own events decide which are recorded.
TEST_P(ForgedEvent, ChangesNothing) {
    RunningProgram running;
    Arrange(running, GetParam().focus);
    Forge(running, GetParam());
    for (int i = 0; i < kMoves; ++i) running.mice->Move(0, 1, 0);
    XSetInputFocus(running.display(), running.window, RevertToParent, CurrentTime);
    for (int i = 0; i < kMoves; ++i) running.mice->Move(0, 0, 1);
    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    std::vector<std::string> expected(GetParam().recorded ? kMoves : 0, MotionRecord(RunningProgram::kFirstMouseIndex, 1, 0));
    expected.insert(expected.end(), kMoves, MotionRecord(RunningProgram::kFirstMouseIndex, 0, 1));
    EXPECT_TRUE(SameRecords(running.Records(), expected));
}

INSTANTIATE_TEST_SUITE_P(Forgeries, ForgedEvent, ::testing::ValuesIn(forgeries),
                         [](const auto& info) { return std::string(info.param.name); });

// The tracks stop at the client area's edge, which only the server's ConfigureNotify moves. Mouse
// 0's track runs right along its row into the edge and back: its marker ends 20 pixels left of
// the real edge, not of the forged one.
TEST(ForgedSize, LeavesTheTracksTheirRealEdge) {
    RunningProgram running;
    XClient::Geometry window = running.client->GetGeometry(running.window);
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = running.window;
    event.xconfigure.window = running.window;
    event.xconfigure.width = 200;
    event.xconfigure.height = 200;
    XSendEvent(running.display(), running.window, False, NoEventMask, &event);
    running.mice->Move(0, 5000, 0);
    running.mice->Move(0, -20, 0);
    XSync(running.display(), False);
    EXPECT_TRUE(running.WaitForMarkerAt(window.width - 20, RunningProgram::kTrackY));
    EXPECT_FALSE(running.MarkerAt(200 - 20, RunningProgram::kTrackY));
    EXPECT_EQ(running.Close(), 0);
}

// The memo's window destroyed under the program: painting it fails from then on. Each failure is
// one line naming the X error and its request, and the program records on and closes as usual.
TEST(ControlDestroyed, EachXErrorIsOneLineAndTheProgramGoesOn) {
    RunningProgram running;
    std::vector<Window> controls = running.client->Children(running.window);
    ASSERT_FALSE(controls.empty());
    for (Window control : controls) XDestroyWindow(running.display(), control);
    ASSERT_TRUE(running.SendPackets());
    ASSERT_TRUE(running.SendPackets());
    // The memo is painted once a display frame: its errors come back after the records.
    EXPECT_TRUE(WaitUntil([&] { return !running.program->Stderr().empty(); }));
    EXPECT_EQ(running.Close(), 0);
    EXPECT_TRUE(SameRecords(running.Records(), std::vector<std::string>(2 * RunningProgram::kPackets,
                                                                        MotionRecord(RunningProgram::kFirstMouseIndex, 1, 0))));
    std::istringstream error(running.program->Stderr());
    const std::regex line("Mistrel: X error [0-9]+ from request [0-9]+\\.[0-9]+");
    int lines = 0;
    for (std::string text; std::getline(error, text); ++lines) EXPECT_TRUE(std::regex_match(text, line)) << text;
    EXPECT_GT(lines, 0);
}

}  // namespace
