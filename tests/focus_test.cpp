// Whether the program is the active window, as the server's own focus and crossing events say:
// it has the keyboard focus of its client pointer's keyboard (itself or one of its controls), or
// the focus is at PointerRoot and its client pointer, the core pointer, is inside its window or a
// control. Another master's keyboard focus or pointer does not count, nor a window manager's frame.
#include <gtest/gtest.h>

#include "running_program.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 5;

struct Step {
    std::string what;
    std::function<void()> act;
    bool recorded;  // whether the moves that follow are recorded
};

// Each step, then kMoves moves of mouse 0 of a size of the step's own, so that the log says
// which steps' moves were recorded.
void CheckSteps(RunningProgram& running, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        for (int move = 0; move < kMoves; ++move) running.mice->Move(0, 0, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    std::vector<std::string> records = running.Records();
    int expected = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto recorded =
            std::count(records.begin(), records.end(), MotionRecord(RunningProgram::kFirstMouseIndex, 0, static_cast<int>(i) + 1));
        EXPECT_EQ(recorded, steps[i].recorded ? kMoves : 0) << steps[i].what;
        if (steps[i].recorded) expected += kMoves;
    }
    EXPECT_EQ(records.size(), static_cast<std::size_t>(expected));
}

TEST(Focus, FollowsTheKeyboardOfTheClientPointer) {
    RunningProgram running;
    Display* display = running.display();
    Window root = DefaultRootWindow(display);
    Window memo = running.client->Children(running.window).at(0);
    Window other = XCreateSimpleWindow(display, root, 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    auto focus = [display](Window window) { return [display, window] { XSetInputFocus(display, window, RevertToNone, CurrentTime); }; };
    // Mouse 0's master has a keyboard of its own, with a focus of its own.
    auto focusOtherKeyboard = [&](Window window) {
        return [&running, display, window] { XISetFocus(display, running.mice->KeyboardId(0), window, CurrentTime); };
    };
    CheckSteps(running, {
                            {"the window", focus(running.window), true},
                            {"the memo, a control of the window", focus(memo), true},
                            {"the root", focus(root), false},
                            {"the memo straight from the root", focus(memo), true},
                            {"no window", focus(None), false},
                            {"another application's window", focus(other), false},
                            {"another master keyboard on the window", focusOtherKeyboard(running.window), false},
                            {"the window again", focus(running.window), true},
                            {"another master keyboard leaving the window", focusOtherKeyboard(root), true},
                        });
}

// Another client's keyboard grab (a screen locker, a menu open in another program) takes the
// focus from the window: nothing is recorded while it lasts. A pointer grab alone leaves the focus
// where it is: records go on.
TEST(Focus, AnotherClientsKeyboardGrabStopsRecordsAndItsPointerGrabAloneDoesNot) {
    RunningProgram running;
    Display* display = running.display();
    Window root = DefaultRootWindow(display);
    auto grabKeyboard = [=] { ASSERT_EQ(XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess); };
    auto ungrabKeyboard = [=] { XUngrabKeyboard(display, CurrentTime); };
    // The pointer that mouse 0 moves.
    const int pointer = running.mice->MasterId(0);
    auto grabPointer = [=] {
        XIEventMask mask{XIAllDevices, 0, nullptr};
        ASSERT_EQ(XIGrabDevice(display, pointer, root, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync, False, &mask), GrabSuccess);
    };
    auto ungrabPointer = [=] { XIUngrabDevice(display, pointer, CurrentTime); };
    CheckSteps(running, {
                            {"the window has the focus", [] {}, true},
                            {"another client grabs the keyboard", grabKeyboard, false},
                            {"and lets it go", ungrabKeyboard, true},
                            {"another client grabs the pointer", grabPointer, true},
                            {"and the keyboard as well", grabKeyboard, false},
                            {"and lets the keyboard go", ungrabKeyboard, true},
                            {"and the pointer", ungrabPointer, true},
                        });
}

class FocusFollowsPointer : public ::testing::TestWithParam<bool> {};

// With a frame around the window, as a window manager reparents it into one, or without.
TEST_P(FocusFollowsPointer, RecordsExactlyWhileTheCorePointerIsInTheWindow) {
    const bool framed = GetParam();
    RunningProgram running;
    Display* display = running.display();
    Window root = DefaultRootWindow(display);
    XClient::Geometry window = running.client->GetGeometry(running.window);
    if (framed) {
        Window frame = XCreateSimpleWindow(display, root, window.x - 10, window.y - 30, window.width + 20, window.height + 40, 0, 0, 0);
        XReparentWindow(display, running.window, frame, 10, 30);
        XMapWindow(display, frame);
    }
    // Another application's window to the right of the program's.
    Window other = XCreateSimpleWindow(display, root, window.x + window.width + 50, window.y, 100, 100, 0, 0, 0);
    XMapWindow(display, other);

    // The pointers go to places given relative to the window's corner.
    auto core = [&](int x, int y) { return [=] { XWarpPointer(display, None, root, 0, 0, 0, 0, window.x + x, window.y + y); }; };
    auto master = [&](int x, int y) {
        return [=, &running] { XIWarpPointer(display, running.mice->MasterId(0), None, root, 0, 0, 0, 0, window.x + x, window.y + y); };
    };
    const int outsideX = window.width + 200, outsideY = window.height + 100;
    std::vector<Step> steps = {
        {"in the window as the focus goes to PointerRoot",
         [&] {
             core(200, 200)();
             XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
         },
         true},
        {"over the root", core(outsideX, outsideY), false},
        {"in the window", core(200, 200), true},
        {"in the memo, a control of the window", core(50, 50), true},
        {"over another window", core(window.width + 100, 50), false},
        {"in the memo straight from another window", core(50, 50), true},
        {"over the root again", core(outsideX, outsideY), false},
        {"another master pointer in the window, the core pointer outside", master(200, 200), false},
        {"back in the window", core(300, 150), true},
        {"another master pointer leaving the window", master(outsideX, outsideY), true},
        // X reports another client's pointer grab as the pointer leaving the window, and its end as
        // the pointer coming back; a keyboard grab takes the focus.
        {"another client grabs the core pointer",
         [&] { XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime); }, false},
        {"and lets it go", [&] { XUngrabPointer(display, CurrentTime); }, true},
        {"another client grabs the keyboard", [&] { XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime); },
         false},
        {"and lets it go too", [&] { XUngrabKeyboard(display, CurrentTime); }, true},
    };
    if (framed) {
        steps.push_back({"on the frame's title bar", core(100, -15), false});
        steps.push_back({"in the window from the frame", core(300, 150), true});
    }
    CheckSteps(running, steps);
}

INSTANTIATE_TEST_SUITE_P(Windows, FocusFollowsPointer, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Framed" : "Unframed"); });

}  // namespace
