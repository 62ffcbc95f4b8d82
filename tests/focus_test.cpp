// With the focus at PointerRoot (a window manager that lets the focus follow the pointer), the
// program is the active window exactly while its client pointer, the core pointer, is inside its
// window or one of its controls; another master pointer's whereabouts do not count.
#include <gtest/gtest.h>

#include "running_program.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 5;

struct Step {
    const char* where;
    int x, y;       // relative to the window's corner
    bool corePointer;  // the core pointer goes there; otherwise mouse 0's own master pointer does
    bool recorded;
};

TEST(FocusFollowsPointer, RecordsExactlyWhileTheCorePointerIsInTheWindow) {
    RunningProgram running;
    Display* display = running.display();
    XClient::Geometry window = running.client->GetGeometry(running.window);
    // Another application's window to the right of the program's.
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), window.x + window.width + 50, window.y, 100, 100, 0, 0, 0);
    XMapWindow(display, other);

    const int right = window.width + 100, below = window.height + 100;
    const Step steps[] = {
        {"in the window as the focus goes to PointerRoot", 200, 200, true, true},
        {"over the root", right + 100, below, true, false},
        {"in the window", 200, 200, true, true},
        {"in the memo, a control of the window", 50, 50, true, true},
        {"over another window", window.width + 100, 50, true, false},
        {"in the memo straight from another window", 50, 50, true, true},
        {"over the root again", right + 100, below, true, false},
        {"another master pointer in the window, the core pointer outside", 200, 200, false, false},
        {"back in the window", 300, 150, true, true},
        {"another master pointer leaving the window", right + 100, below, false, true},
    };
    int expected = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        int x = window.x + step.x, y = window.y + step.y;
        if (step.corePointer) XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        else XIWarpPointer(display, running.mice->MasterId(0), None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        if (i == 0) XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        // Each step's moves have a size of their own, so that the log says which were recorded.
        int dy = static_cast<int>(i) + 1;
        for (int move = 0; move < kMoves; ++move) running.mice->Move(0, 0, dy);
        if (step.recorded) expected += kMoves;
    }
    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    std::vector<std::string> records = running.Records();
    EXPECT_EQ(records.size(), static_cast<std::size_t>(expected));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        int recorded = static_cast<int>(std::count(records.begin(), records.end(), MotionRecord(RunningProgram::kFirstMouseIndex, 0, static_cast<int>(i) + 1)));
        EXPECT_EQ(recorded, steps[i].recorded ? kMoves : 0) << steps[i].where;
    }
}

}  // namespace
