// Kernel mode on the real program as a process: mice made by umockdev, which the program this
// test starts sees too, are read beside the X server's virtual devices; each frame makes its
// records in log.txt while the window has the focus, the first three mice draw the tracks, and
// plugging in and out, lost events and the lines the program prints are checked on it.
#include <gtest/gtest.h>

#include "log_records.h"
#include "mock_input_devices.h"
#include "program_process.h"
#include "reference_record.h"
#include "slave_pointer.h"
#include "three_tracks.h"
#include "x_client.h"
#include "xvfb.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

input_event Rel(unsigned short code, int value) { return Event(EV_REL, code, value); }
input_event Key(unsigned short code, int value) { return Event(EV_KEY, code, value); }

RAWMOUSE Packet(USHORT buttonFlags, USHORT buttonData, LONG x = 0, LONG y = 0, USHORT flags = 0) {
    RAWMOUSE mouse{};
    mouse.usFlags = flags;
    mouse.usButtonFlags = buttonFlags;
    mouse.usButtonData = buttonData;
    mouse.lLastX = x;
    mouse.lLastY = y;
    return mouse;
}
RAWMOUSE Motion(LONG x, LONG y) { return Packet(0, 0, x, y); }

// A record as the log holds it, without its line end.
std::string Record(int index, const RAWMOUSE& mouse) {
    std::string record = ReferenceRecord(index, mouse);
    return record.substr(0, record.size() - 2);
}

using Records = std::vector<std::string>;

class KernelModeTest : public testing::Test {
protected:
    // Starts the program on the devices made so far and waits until it has seen its window take
    // the focus: kernel frames it read before that would not count.
    void Start() {
        program.emplace(directory.Path(), xvfb.Display());
        auto found = client.WaitForFocusedWindow("Corvane");
        ASSERT_TRUE(found) << "the window did not open with the focus; " << program->Stderr();
        window = *found;
        edit = client.EditBox(window);
        ASSERT_NE(edit, 0u) << "no edit box";
        ASSERT_TRUE(client.WaitForEventsHandled(edit));
    }

    Display* display() { return client.display(); }

    // Sends the events and waits until the program has read them from the node. It handles a
    // batch it has read before its next X event, so what is sent after this counts after them.
    void SendRead(MockInputDevice& mouse, const std::vector<input_event>& events) {
        mouse.Send(events);
        ASSERT_TRUE(WaitUntil([&] { return !mouse.Unread(); })) << "the program does not read " << mouse.Node();
    }

    // Gives the focus to window and waits until the program has seen that, so that what a mouse
    // sends after this counts by the new focus.
    void FocusOn(Window to) {
        XSetInputFocus(display(), to, RevertToParent, CurrentTime);
        XSync(display(), False);
        ASSERT_TRUE(WaitUntil([&] { return client.Focus() == to; }));
        ASSERT_TRUE(client.WaitForEventsHandled(edit));
    }

    Records CloseAndReadLog() {
        client.RequestClose(window);
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
        return LogRecords(ReadFile(directory.File("log.txt")));
    }

    // Made before the devices: the X server does not see them.
    Xvfb xvfb;
    XClient client{xvfb.Display()};
    MockInputDevices devices;
    TempDirectory directory;
    std::optional<ProgramProcess> program;
    Window window = 0, edit = 0;
};

// Index 0 is the X server's virtual core pointer; the kernel's mice follow in node order and the
// first three draw the tracks. Xvfb's own mouse stands for a kernel device: it is not read.
TEST_F(KernelModeTest, MiceFollowTheVirtualPointerInNodeOrderAndDrawTheThreeTracks) {
    auto& third = devices.Add(9, {MockKind::Mouse, "Third Mouse"});
    auto& first = devices.Add(4, {MockKind::Mouse, "First Mouse"});
    auto& second = devices.Add(6, {MockKind::Mouse, "Second Mouse"});
    Start();

    SlavePointer xvfbMouse(display(), "Xvfb mouse");
    XTestFakeRelativeMotionEvent(display(), 5, 1, CurrentTime);
    xvfbMouse.Move(7, 7);
    XSync(display(), False);
    ASSERT_TRUE(client.WaitForEventsHandled(edit));
    SendRead(first, {Rel(REL_X, 60), Report()});
    SendRead(second, {Rel(REL_Y, 60), Report()});
    SendRead(third, {Rel(REL_Y, 100), Report()});

    auto drawn = [&] {
        for (const TrackDrawn& track : kThreeTracks)
            if (client.Pixel(window, track.x, track.y) != track.color || client.Pixel(window, track.MarkerX(), track.MarkerY()) != kMarkerInterior)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(drawn)) << "the tracks were not drawn";
    EXPECT_EQ(CloseAndReadLog(), (Records{Record(0, Motion(5, 1)), Record(1, Motion(60, 0)), Record(2, Motion(0, 60)), Record(3, Motion(0, 100))}));
}

// A frame is one record, with its motion and every button that changed, and a frame with both
// wheels two; low-resolution wheel events of a mouse with fine wheels are not counted again.
TEST_F(KernelModeTest, EachFrameMakesOneRecordAndAFrameWithBothWheelsTwo) {
    auto& mouse = devices.Add(4);
    auto& fine = devices.Add(5, {MockKind::Mouse, "Fine Wheel Mouse", true});
    auto& tablet = devices.Add(6, {MockKind::Mouse, "Tablet Mouse", false, true});
    Start();

    struct Frame {
        MockInputDevice& device;
        int index;
        std::vector<input_event> events;
        std::vector<RAWMOUSE> packets;
    };
    const Frame frames[] = {
        {mouse, 1, {Rel(REL_X, 3), Rel(REL_Y, -2), Key(BTN_LEFT, 1), Event(EV_MSC, MSC_SCAN, 0x90001), Report()}, {Packet(0x0001, 0, 3, -2)}},
        {mouse, 1, {Key(BTN_LEFT, 0), Key(BTN_RIGHT, 1), Report()}, {Packet(0x0002 | 0x0004, 0)}},
        {mouse, 1, {Key(BTN_RIGHT, 0), Key(BTN_MIDDLE, 1), Rel(REL_X, -1), Report()}, {Packet(0x0008 | 0x0010, 0, -1, 0)}},
        {mouse, 1, {Key(BTN_MIDDLE, 0), Key(BTN_SIDE, 1), Key(BTN_EXTRA, 1), Report()}, {Packet(0x0020 | 0x0040 | 0x0100, 0)}},
        {mouse, 1, {Key(BTN_SIDE, 0), Key(BTN_EXTRA, 0), Key(BTN_TASK, 1), Report()}, {Packet(0x0080 | 0x0200, 0)}},
        {mouse, 1, {Report()}, {}},
        {mouse, 1, {Rel(REL_WHEEL, -1), Report()}, {Packet(0x0400, 0xFF88)}},
        {mouse, 1, {Rel(REL_HWHEEL, 1), Report()}, {Packet(0x0800, 120)}},
        {mouse, 1, {Rel(REL_X, 2), Key(BTN_LEFT, 1), Rel(REL_WHEEL, 1), Rel(REL_HWHEEL, -1), Report()}, {Packet(0x0001 | 0x0400, 120, 2), Packet(0x0800, 0xFF88)}},
        {fine, 2, {Rel(REL_WHEEL_HI_RES, 30), Report()}, {Packet(0x0400, 30)}},
        {fine, 2, {Rel(REL_WHEEL_HI_RES, 90), Rel(REL_WHEEL, 1), Report()}, {Packet(0x0400, 90)}},
        {fine, 2, {Rel(REL_HWHEEL_HI_RES, -120), Rel(REL_HWHEEL, -1), Report()}, {Packet(0x0800, 0xFF88)}},
        {fine, 2, {Rel(REL_WHEEL_HI_RES, -60), Rel(REL_HWHEEL_HI_RES, 15), Report()}, {Packet(0x0400, 0xFFC4), Packet(0x0800, 15)}},
        {tablet, 3, {Event(EV_ABS, ABS_X, MockInputDevice::kAbsoluteMaximum), Event(EV_ABS, ABS_Y, 0), Report()}, {Packet(0, 0, 65535, 0, 1)}},
    };
    Records expected;
    for (const Frame& frame : frames) {
        SendRead(frame.device, frame.events);
        for (const RAWMOUSE& packet : frame.packets) expected.push_back(Record(frame.index, packet));
    }
    EXPECT_EQ(CloseAndReadLog(), expected);
}

// Values that add up beyond a field's range saturate to its end, and absolute positions outside
// the axis' range are clamped to 0..65535.
TEST_F(KernelModeTest, ValuesBeyondAFieldSaturate) {
    auto& mouse = devices.Add(4);
    auto& tablet = devices.Add(5, {MockKind::Mouse, "Tablet Mouse", false, true});
    Start();

    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const std::pair<MockInputDevice&, std::vector<input_event>> frames[] = {
        {mouse, {Rel(REL_X, kMax), Rel(REL_X, kMax), Rel(REL_Y, kMin), Rel(REL_Y, kMin), Report()}},
        {mouse, {Rel(REL_WHEEL, kMax), Report()}},
        {mouse, {Rel(REL_HWHEEL, kMin), Report()}},
        {tablet, {Event(EV_ABS, ABS_X, MockInputDevice::kAbsoluteMaximum + 1), Event(EV_ABS, ABS_Y, -1), Report()}},
        {tablet, {Event(EV_ABS, ABS_X, kMin), Event(EV_ABS, ABS_Y, kMax), Report()}},
    };
    for (const auto& [device, events] : frames) SendRead(device, events);
    EXPECT_EQ(CloseAndReadLog(),
              (Records{Record(1, Motion(kMax, kMin)), Record(1, Packet(0x0400, 0x7fff)), Record(1, Packet(0x0800, 0x8000)),
                       Record(2, Packet(0, 0, 65535, 0, 1)), Record(2, Packet(0, 0, 0, 65535, 1))}));
}

// Eight mice each send 100 frames, written as fast as the program reads them, then go quiet.
// Each mouse's read stops at a cap in the middle of what libevdev has already taken from the node:
// the rest is read without waiting for the mouse to move again, and every frame is recorded.
TEST_F(KernelModeTest, FramesReadAheadOfTheCapAreRecordedWithoutFurtherMotion) {
    constexpr int kMice = 8, kFrames = 100, kFramesPerPiece = 21;
    std::vector<MockInputDevice*> mice;
    for (int i = 0; i < kMice; ++i) mice.push_back(&devices.Add(2 + i));
    Start();

    std::vector<std::vector<input_event>> pieces;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % kFramesPerPiece == 0) pieces.emplace_back();
        pieces.back().insert(pieces.back().end(), {Rel(REL_X, 1), Rel(REL_Y, 1), Report()});
    }
    for (MockInputDevice* mouse : mice) mouse->Feed(pieces);
    for (MockInputDevice* mouse : mice) ASSERT_TRUE(WaitUntil([&] { return mouse->Fed() && !mouse->Unread(); })) << mouse->Node();
    // The first three mice's markers stand at their tracks' ends once their last frames are read;
    // the others' are read in the same batches.
    struct End {
        int x, y;
    };
    const End ends[] = {{120 + kFrames, 120 + kFrames}, {150 + kFrames, 150 + kFrames}, {100 + kFrames, 100 + kFrames}};
    constexpr std::uint32_t kMarkerInterior = 0xD4D0C8 ^ 0xFFFFFF;
    auto drawn = [&] {
        for (const End& end : ends)
            if (client.Pixel(window, end.x + 2, end.y - 1) != kMarkerInterior) return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(drawn)) << "the last frames were not read";
    ASSERT_TRUE(client.WaitForEventsHandled(edit));

    Records records = CloseAndReadLog();
    for (int index = 1; index <= kMice; ++index)
        EXPECT_EQ(std::count(records.begin(), records.end(), Record(index, Motion(1, 1))), kFrames) << "mouse " << index;
    EXPECT_EQ(records.size(), std::size_t(kMice * kFrames));
}

// Frames count by the focus the program has seen when it reads them: none while the root window
// or another window has the focus, every one while its window has it.
TEST_F(KernelModeTest, RecordsEveryFrameWhileFocusedAndNoneWhileNot) {
    auto& mouse = devices.Add(4);
    Start();
    Window other = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display(), other);

    // Bursts of frames, each sent in writes as large as reach the program whole.
    constexpr int kFrames = 93, kFramesPerSend = 31;
    auto burst = [&](int y) {
        for (int first = 1; first <= kFrames; first += kFramesPerSend) {
            std::vector<input_event> events;
            if (first == 1) events.push_back(Rel(REL_Y, y));
            for (int x = first; x < first + kFramesPerSend; ++x) events.insert(events.end(), {Rel(REL_X, x), Report()});
            SendRead(mouse, events);
        }
    };
    Records expected;
    auto recorded = [&](int y) {
        for (int x = 1; x <= kFrames; ++x) expected.push_back(Record(1, Motion(x, x == 1 ? y : 0)));
    };
    burst(1), recorded(1);
    client.FocusRoot();
    ASSERT_TRUE(client.WaitForEventsHandled(edit));
    burst(2);
    SendRead(mouse, {Key(BTN_LEFT, 1), Report()});
    FocusOn(window);
    // Each frame counts by the focus when it was read: the release comes, its press did not.
    SendRead(mouse, {Key(BTN_LEFT, 0), Report()});
    expected.push_back(Record(1, Packet(0x0002, 0)));
    burst(3), recorded(3);
    FocusOn(other);
    burst(4);
    FocusOn(window);
    burst(5), recorded(5);
    EXPECT_EQ(CloseAndReadLog(), expected);
}

// Another client's keyboard grab takes the focus from the window: no frame is recorded while it
// lasts. Its pointer grab alone leaves the focus where it is: frames are recorded.
TEST_F(KernelModeTest, AnotherClientsKeyboardGrabStopsRecordsAndItsPointerGrabAloneDoesNot) {
    auto& mouse = devices.Add(4);
    Start();
    Window root = DefaultRootWindow(display());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool recorded;
    };
    const Step steps[] = {
        {"another client grabs the keyboard",
         [&] { ASSERT_EQ(XGrabKeyboard(display(), root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess); }, false},
        {"and lets it go", [&] { XUngrabKeyboard(display(), CurrentTime); }, true},
        {"another client grabs the pointer",
         [&] { ASSERT_EQ(XGrabPointer(display(), root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess); },
         true},
        {"and the keyboard as well",
         [&] { ASSERT_EQ(XGrabKeyboard(display(), root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess); }, false},
        {"and lets both go",
         [&] {
             XUngrabKeyboard(display(), CurrentTime);
             XUngrabPointer(display(), CurrentTime);
         },
         true},
    };
    // Each step, then a frame of a size of the step's own once the program has seen the step.
    Records expected;
    for (int i = 0; i < int(std::size(steps)); ++i) {
        steps[i].act();
        XSync(display(), False);
        ASSERT_TRUE(client.WaitForEventsHandled(edit)) << steps[i].what;
        SendRead(mouse, {Rel(REL_X, i + 1), Report()});
        if (steps[i].recorded) expected.push_back(Record(1, Motion(i + 1, 0)));
    }
    EXPECT_EQ(CloseAndReadLog(), expected);
}

// A mouse plugged in while the program runs is read, with index -1, and a keyboard is not; one
// mouse unplugged in the middle of the others' stream stops alone, without a line or a message
// box.
TEST_F(KernelModeTest, AMousePluggedInLaterHasIndexMinusOneAndOneUnpluggedStopsAlone) {
    auto& leaving = devices.Add(4);
    auto& staying = devices.Add(5);
    Start();

    auto& keyboard = devices.Add(7, {MockKind::Keyboard, "Late Keyboard"});
    SendRead(devices.Add(8), {Rel(REL_X, 8), Report()});
    SendRead(leaving, {Rel(REL_X, 1), Report()});
    staying.Send({Rel(REL_X, 2), Report()});
    devices.Unplug(4);
    staying.Send({Rel(REL_X, 3), Report()});
    SendRead(staying, {Rel(REL_X, 4), Report()});
    EXPECT_EQ(CloseAndReadLog(), (Records{Record(-1, Motion(8, 0)), Record(1, Motion(1, 0)), Record(2, Motion(2, 0)), Record(2, Motion(3, 0)),
                                          Record(2, Motion(4, 0))}));
    EXPECT_EQ(program->Stdout(), "");
    EXPECT_EQ(keyboard.Opens(), 0);
}

// A mouse's coming was lost, and then the udev monitor reports an error: the program lists the
// devices again and reads the mouse, with index -1; a mouse it cannot open is not said again. The
// mock cannot overflow the monitor's socket (ENOBUFS): it loses the coming by hiding the
// program's socket while the mouse is plugged in, and makes the monitor report an error with a
// message too short to be an event.
TEST_F(KernelModeTest, AfterTheMonitorReportsAnErrorTheDevicesAreListedAgain) {
    devices.AddUnopenableMouse(3, "Lost Mouse");
    auto& staying = devices.Add(4);
    Start();
    devices.Unheard();
    auto& late = devices.Add(6);
    devices.Heard();
    devices.Garble();
    SendRead(late, {Rel(REL_X, 6), Report()});
    SendRead(staying, {Rel(REL_X, 4), Report()});
    EXPECT_EQ(CloseAndReadLog(), (Records{Record(-1, Motion(6, 0)), Record(1, Motion(4, 0))}));
    EXPECT_EQ(program->Stdout(), "/dev/input/event3 (Lost Mouse): cannot be opened: No such file or directory\n");
}

// The kernel dropped events in the middle of a frame, while the left button was let go and the
// right one pressed: one record gives the buttons back, the frame's motion is not made up, and
// the right button is not stuck.
TEST_F(KernelModeTest, LostEventsGiveBackTheButtonsWithoutAMadeUpRecord) {
    auto& mouse = devices.Add(3, {MockKind::Mouse, "Busy Mouse"});
    Start();
    SendRead(mouse, {Key(BTN_LEFT, 1), Report()});
    mouse.Hold(BTN_LEFT, false);
    mouse.Hold(BTN_RIGHT, true);
    SendRead(mouse, {Rel(REL_X, 5), Event(EV_SYN, SYN_DROPPED, 0)});
    // Its line comes once the state has been read again; libevdev throws away what reaches the
    // node before that, as the state read covers it.
    const std::string line = "/dev/input/event3 (Busy Mouse): events were lost while Mistrel was busy; its buttons were read again\n";
    ASSERT_TRUE(WaitUntil([&] { return program->Stdout() == line; })) << program->Stdout();
    SendRead(mouse, {Rel(REL_Y, 7), Report()});
    SendRead(mouse, {Key(BTN_RIGHT, 0), Report()});
    EXPECT_EQ(CloseAndReadLog(), (Records{Record(1, Packet(0x0001, 0)), Record(1, Packet(0x0002 | 0x0004, 0)), Record(1, Motion(0, 7)),
                                          Record(1, Packet(0x0008, 0))}));
    EXPECT_EQ(program->Stdout(), line);
}

// The lines on standard output reach it while the program runs; keyboards, a receiver that is
// keyboard and mouse in one and touchpads are never opened, and no mouse is grabbed.
TEST_F(KernelModeTest, SaysWhichNodesItCannotReadAndNeverOpensAKeyboard) {
    auto& keyboard = devices.Add(2, {MockKind::Keyboard, "Mock Keyboard"});
    devices.AddUnopenableMouse(3, "Lost Mouse");
    auto& mouse = devices.Add(4);
    auto& receiver = devices.Add(7, {MockKind::MouseAndKeyboard, "Mock Receiver"});
    auto& touchpad = devices.Add(8, {MockKind::Touchpad, "Mock Touchpad"});
    Start();
    const std::string lines =
        "/dev/input/event3 (Lost Mouse): cannot be opened: No such file or directory\n"
        "/dev/input/event7 (Mock Receiver): a keyboard and mouse in one device; not read, as Mistrel never reads a keyboard\n";
    EXPECT_TRUE(WaitUntil([&] { return program->Stdout() == lines; })) << program->Stdout();

    SendRead(mouse, {Rel(REL_X, 1), Report()});
    EXPECT_EQ(CloseAndReadLog(), Records{Record(1, Motion(1, 0))});
    EXPECT_EQ(mouse.Opens(), 1);
    EXPECT_FALSE(mouse.Grabbed());
    EXPECT_EQ(keyboard.Opens() + receiver.Opens() + touchpad.Opens(), 0);
}

// What a device calls itself reaches the terminal with its control characters and the bytes that
// are not UTF-8 escaped: a name cannot forge a line or act on the terminal. Valid UTF-8 stays.
TEST_F(KernelModeTest, NamesArePrintedWithControlsAndInvalidBytesEscaped) {
    devices.AddUnopenableMouse(3, "Souris \xc3\xa9\tperdue \\ \xff");
    devices.Add(4);
    devices.Add(7, {MockKind::MouseAndKeyboard, "Receiver\nMouse: num 1, usFlags=0000 forged\x1b[2J"});
    Start();
    const std::string lines =
        "/dev/input/event3 (Souris \xc3\xa9\\x09perdue \\\\ \\xff): cannot be opened: No such file or directory\n"
        "/dev/input/event7 (Receiver\\x0aMouse: num 1, usFlags=0000 forged\\x1b[2J): a keyboard and mouse in one device; not read, as "
        "Mistrel never reads a keyboard\n";
    EXPECT_TRUE(WaitUntil([&] { return program->Stdout() == lines; })) << program->Stdout();
    CloseAndReadLog();
}

// When DISPLAY names a host the X server may be another machine's, and so may the mice: the
// program reads them through X11 alone, Xvfb's own mouse with them, and opens no node.
TEST(KernelModeStart, NotWhenTheDisplayNamesAHost) {
    Xvfb xvfb({"-listen", "tcp"});
    XClient client(xvfb.Display());
    MockInputDevices devices;
    auto& mouse = devices.Add(4);
    TempDirectory directory;
    ProgramProcess program(directory.Path(), "localhost" + xvfb.Display());
    auto window = client.WaitForFocusedWindow("Corvane");
    ASSERT_TRUE(window) << "the window did not open with the focus; " << program.Stderr();

    mouse.Send({Rel(REL_X, 3), Report()});
    SlavePointer(client.display(), "Xvfb mouse").Move(2, 1);
    XSync(client.display(), False);
    ASSERT_TRUE(client.WaitForEventsHandled(client.EditBox(*window)));
    client.RequestClose(*window);
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    EXPECT_EQ(LogRecords(ReadFile(directory.File("log.txt"))), Records{Record(1, Motion(2, 1))});
    EXPECT_EQ(program.Stdout(), "");
    EXPECT_EQ(mouse.Opens(), 0);
}

}  // namespace
