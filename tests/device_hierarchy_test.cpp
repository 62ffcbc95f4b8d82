// Devices coming and going while the program runs, or while it is stopped and falls behind: no X
// error about a device that has gone ends it or reaches its output, a device added later has no
// index (even one the server gave a removed device's X id), and every packet of a device the
// program could still ask the server about is recorded once.
#include <gtest/gtest.h>

#include "log_records.h"
#include "running_program.h"
#include "slave_pointer.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 50;
constexpr int kXvfbMouseIndex = 1;      // Xvfb's own mouse, after its XTEST pointer
constexpr int kVirtualCorePointer = 2;  // the server's first master pointer, Xvfb mouse's master

// Adding masters and removing them at once, while a flood of motion keeps the program behind:
// the program hears of most new slaves only after they have gone. Each passing mouse moves once;
// the program records that move only if the mouse was still there when it asked the server about
// it (a device already gone cannot be described), and never under another mouse's index.
TEST(DeviceHierarchy, MastersComingAndGoingUnderAFloodOfMotion) {
    constexpr int kRounds = 50, kFlood = 200;
    RunningProgram running;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kFlood; ++i) running.mice->Move(0, 1, 0);
        VirtualMice passing(running.display(), 1);
        passing.Move(0, 0, 1);
    }
    XSync(running.display(), False);
    EXPECT_FALSE(running.program->Wait(std::chrono::seconds(0))) << running.program->Stderr();
    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    std::vector<std::string> flood, passing;
    for (auto& record : running.Records()) (record == MotionRecord(-1, 0, 1) ? passing : flood).push_back(record);
    EXPECT_TRUE(SameRecords(flood, std::vector<std::string>(kRounds * kFlood, MotionRecord(RunningProgram::kFirstMouseIndex, 1, 0))));
    EXPECT_LE(passing.size(), static_cast<std::size_t>(kRounds));
}

// A floating slave has no master to bring its raw events: it is read by itself while it floats,
// from start-up on or from the moment the program has heard it was floated, and once attached
// again through its master alone. Mouse 0 marks when the program has caught up: its track's
// marker moves only once the program has handled everything sent before.
TEST(DeviceHierarchy, FloatingSlaveIsRecordedOnceFloatingOrAttached) {
    RunningProgram running(1, [](RunningProgram& r) {
        SlavePointer(r.display(), "Xvfb mouse").Float();
        XSync(r.display(), False);
    });
    SlavePointer mouse(running.display(), "Xvfb mouse");
    auto moves = [&](int dx, int dy) {
        for (int i = 0; i < kMoves; ++i) mouse.Move(dx, dy);
    };
    std::vector<std::string> expected;
    auto expect = [&](int index, int count, int dx, int dy) { expected.insert(expected.end(), count, MotionRecord(index, dx, dy)); };

    moves(1, 0);
    expect(kXvfbMouseIndex, kMoves, 1, 0);
    mouse.Attach(kVirtualCorePointer);
    moves(0, 1);
    expect(kXvfbMouseIndex, kMoves, 0, 1);
    mouse.Float();
    // Far enough for its marker to clear the one the first move leaves at the track's start, and
    // to the left, where Xvfb mouse's track has not been: its marker passed (170, 150) on the
    // way down, and a program still behind would show it there.
    running.mice->Move(0, -20, 0);
    expect(RunningProgram::kFirstMouseIndex, 1, -20, 0);
    ASSERT_TRUE(running.WaitForMarkerAt(RunningProgram::kStartX - 20, RunningProgram::kTrackY));
    // Stopped, the program can send nothing more: what it asked for on hearing of the float has
    // to be with the server already.
    running.program->Stop();
    moves(2, 0);
    expect(kXvfbMouseIndex, kMoves, 2, 0);
    running.program->Continue();
    mouse.Attach(kVirtualCorePointer);
    moves(0, 2);
    expect(kXvfbMouseIndex, kMoves, 0, 2);

    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    EXPECT_TRUE(SameRecords(running.Records(), expected));
}

// What a change of devices leaves behind: who moves afterwards, and under which index.
struct Mover {
    std::function<void(int dx, int dy)> move;
    int index;
};

struct Change {
    const char* name;
    // Changes the devices; what it makes lives in kept for the rest of the test.
    Mover (*make)(RunningProgram& running, std::vector<std::shared_ptr<void>>& kept);
};

Mover MoveMouse(VirtualMice& mice, int i, int index) {
    return {[&mice, i](int dx, int dy) { mice.Move(i, dx, dy); }, index};
}

// Sets the device property that `xinput enable` and `xinput disable` set: a disabled slave floats,
// and is attached to its master again when enabled.
void SetEnabled(Display* display, int device, bool enabled) {
    unsigned char value = enabled;
    XIChangeProperty(display, device, XInternAtom(display, "Device Enabled", False), XA_INTEGER, 8, PropModeReplace, &value, 1);
}

const Change changes[] = {
    {"MasterAddedAndRemoved",
     [](RunningProgram& running, std::vector<std::shared_ptr<void>>&) {
         VirtualMice(running.display(), 1);
         return MoveMouse(*running.mice, 0, RunningProgram::kFirstMouseIndex);
     }},
    {"MasterAdded",
     [](RunningProgram& running, std::vector<std::shared_ptr<void>>& kept) {
         auto added = std::make_shared<VirtualMice>(running.display(), 1);
         kept.push_back(added);
         return MoveMouse(*added, 0, -1);
     }},
    // The server gives the lowest free id to a new device: the new slave takes the removed one's.
    // (XTEST devices send whole raw values only, so a sub-pixel remainder that the removed mouse
    // could leave behind cannot be made here.)
    {"DeviceIdReused",
     [](RunningProgram& running, std::vector<std::shared_ptr<void>>& kept) {
         int removedId = running.mice->DeviceId(0);
         running.mice->Remove(0);
         auto added = std::make_shared<VirtualMice>(running.display(), 1);
         kept.push_back(added);
         EXPECT_EQ(added->DeviceId(0), removedId) << "the server did not reuse the id";
         return MoveMouse(*added, 0, -1);
     }},
    // XTEST devices can be neither floated nor disabled; Xvfb's own mouse can, and injects as well.
    {"SlaveFloatedAndAttached",
     [](RunningProgram& running, std::vector<std::shared_ptr<void>>& kept) {
         auto mouse = std::make_shared<SlavePointer>(running.display(), "Xvfb mouse");
         kept.push_back(mouse);
         mouse->Float();
         mouse->Attach(kVirtualCorePointer);
         return Mover{[mouse](int dx, int dy) { mouse->Move(dx, dy); }, kXvfbMouseIndex};
     }},
    {"SlaveDisabledAndEnabled",
     [](RunningProgram& running, std::vector<std::shared_ptr<void>>& kept) {
         auto mouse = std::make_shared<SlavePointer>(running.display(), "Xvfb mouse");
         kept.push_back(mouse);
         SetEnabled(running.display(), mouse->DeviceId(), false);
         SetEnabled(running.display(), mouse->DeviceId(), true);
         return Mover{[mouse](int dx, int dy) { mouse->Move(dx, dy); }, kXvfbMouseIndex};
     }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class DeviceChange : public ::testing::TestWithParam<std::tuple<Change, bool>> {};

// The change, then kMoves moves of the device it leaves; with the program stopped, all of it
// waits in the queue until the program continues.
TEST_P(DeviceChange, RecordsEveryMoveThatFollowsOnce) {
    auto [change, stopped] = GetParam();
    RunningProgram running;
    if (stopped) running.program->Stop();
    std::vector<std::shared_ptr<void>> kept;
    Mover mover = change.make(running, kept);
    for (int i = 0; i < kMoves; ++i) mover.move(1, 0);
    XSync(running.display(), False);
    if (stopped) running.program->Continue();
    EXPECT_EQ(running.Close(), 0);
    EXPECT_EQ(running.program->Stderr(), "");
    EXPECT_TRUE(SameRecords(running.Records(), std::vector<std::string>(kMoves, MotionRecord(mover.index, 1, 0))));
}

INSTANTIATE_TEST_SUITE_P(Changes, DeviceChange, ::testing::Combine(::testing::ValuesIn(changes), ::testing::Values(false, true)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "WhileStopped" : "WhileRunning");
                         });

}  // namespace
