// Kernel mode in a Wayland session: the program's own window on sway, mice made by umockdev (the
// test runs under the preload, and so does the program it starts). The compositor's pointer is
// device 0; the kernel's mice follow in node order, the first three drawing the tracks, and are
// recorded while any seat's keyboard focus is on the window.
#include <gtest/gtest.h>

#include "sway_program.h"

#include "log_records.h"
#include "mock_input_devices.h"
#include "running_program.h"
#include "three_tracks.h"
#include "x_client.h"

namespace {

using Records = std::vector<std::string>;

input_event Rel(unsigned short code, int value) { return Event(EV_REL, code, value); }
input_event Key(unsigned short code, int value) { return Event(EV_KEY, code, value); }

class WaylandKernelModeTest : public testing::Test {
protected:
    // Sends the events and waits until the program has read them from the node.
    void SendRead(MockInputDevice& mouse, const std::vector<input_event>& events) {
        mouse.Send(events);
        ASSERT_TRUE(WaitUntil([&] { return !mouse.Unread(); })) << "the program does not read " << mouse.Node();
    }
    // Clicks the mouse's middle button until the program records it after the first `after`
    // records, which it does once it has seen a seat's focus come to its window; returns the
    // number of records then.
    std::size_t WaitUntilRecorded(MockInputDevice& mouse, int index, std::size_t after = 0) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            SendRead(mouse, {Key(BTN_MIDDLE, 1), Report(), Key(BTN_MIDDLE, 0), Report()});
            const std::string release = ButtonRecord(index, RI_MOUSE_MIDDLE_BUTTON_UP);
            if (!WaitUntil([&] { return run.RecordsThrough(release) > after; }, std::chrono::seconds(2))) continue;
            // A click made again may be recorded after the one found: a wheel's notch, recorded
            // after all of them, marks their end.
            const std::size_t clicked = run.RecordsThrough(release);
            SendRead(mouse, {Rel(REL_WHEEL, 1), Report()});
            const std::string mark = ButtonRecord(index, RI_MOUSE_WHEEL, WHEEL_DELTA);
            EXPECT_TRUE(WaitUntil([&] { return run.RecordsThrough(mark) > clicked; })) << "mouse " << index << "'s notch is not recorded";
            return run.RecordsThrough(mark);
        }
        ADD_FAILURE() << "mouse " << index << " is never recorded";
        return 0;
    }

    MockInputDevices devices;
    SwayProgram run;
};

TEST_F(WaylandKernelModeTest, MiceFollowTheCompositorsPointerInNodeOrderAndDrawTheThreeTracks) {
    auto& third = devices.Add(9, {MockKind::Mouse, "Third Mouse"});
    auto& first = devices.Add(4, {MockKind::Mouse, "First Mouse"});
    auto& second = devices.Add(6, {MockKind::Mouse, "Second Mouse"});
    run.devices.AddTo("seat0");
    run.Start();
    const std::size_t before = WaitUntilRecorded(first, 1);
    // The seat's own pointer is not recorded: its motion is the mice's, counted once.
    run.devices.Move("seat0", 5, 5);
    SendRead(first, {Rel(REL_X, 60), Report()});
    SendRead(second, {Rel(REL_Y, 60), Report()});
    SendRead(third, {Rel(REL_Y, 100), Report()});
    ASSERT_TRUE(run.WaitForRecords(before + 3));
    EXPECT_EQ(After(run.Records(), before), (Records{MotionRecord(1, 60, 0), MotionRecord(2, 0, 60), MotionRecord(3, 0, 100)}));
    for (const TrackDrawn& track : kThreeTracks) {
        EXPECT_TRUE(run.WaitForPixel(track.x, track.y, track.color));
        EXPECT_TRUE(run.WaitForPixel(track.MarkerX(), track.MarkerY(), kMarkerInterior));
    }
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// With another client's window holding every seat's focus, the mice are read and nothing is
// recorded; a seat's click on the program's window has them recorded again.
TEST_F(WaylandKernelModeTest, NothingIsRecordedWhileAnotherClientsWindowHasTheFocus) {
    auto& mouse = devices.Add(4);
    run.devices.AddTo("seat0");
    run.Start();
    const std::size_t focused = WaitUntilRecorded(mouse, 1);
    OtherWindow other(run.sway);
    SendRead(mouse, {Rel(REL_X, 7), Report()});
    // The program's window is on the left.
    run.devices.MoveTo("seat0", 100, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    run.devices.Click("seat0");
    WaitUntilRecorded(mouse, 1, focused);
    const Records since = After(run.Records(), focused);
    EXPECT_EQ(std::count(since.begin(), since.end(), MotionRecord(1, 7, 0)), 0);
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// Any seat's focus will do: with seat0's on another client's window, seat1's on the program's
// still has the mice recorded.
TEST_F(WaylandKernelModeTest, AnySeatsFocusRecordsTheMice) {
    auto& mouse = devices.Add(4);
    ASSERT_TRUE(run.sway.Command("seat seat1 fallback false"));
    run.devices.AddTo("seat0");
    run.devices.AddTo("seat1");
    run.Start();
    // Another window opens and takes the seats' focus; seat1's click on the program's window, on
    // the left of it, takes seat1's back.
    OtherWindow other(run.sway);
    run.devices.MoveTo("seat1", 100, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    run.devices.Click("seat1");
    const std::size_t before = WaitUntilRecorded(mouse, 1);
    SendRead(mouse, {Rel(REL_X, 3), Report()});
    ASSERT_TRUE(run.WaitForRecords(before + 1));
    EXPECT_EQ(After(run.Records(), before), (Records{MotionRecord(1, 3, 0)}));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

}  // namespace
