// The program in a Wayland session (headless sway, no XWayland, no mouse node): its own window,
// seat mode's mice (a seat's pointer a mouse, recorded while that seat's keyboard focus is on
// the window), and its endings.
#include <gtest/gtest.h>

#include "sway_program.h"

#include "file_size_limit.h"
#include "log_records.h"
#include "running_program.h"
#include "uniform_blocks.h"

#include <linux/input-event-codes.h>
#include <wayland-client-protocol.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>

namespace {

using Records = std::vector<std::string>;

constexpr std::uint32_t kBackground = SwayProgram::kBackground;
constexpr std::uint32_t kMarkerInterior = kBackground ^ 0xFFFFFF;

class WaylandProgramTest : public testing::Test {
protected:
    std::size_t FocusWith(const std::string& seat, int index) { return run.FocusWith(seat, index); }

    SwayProgram run;
};

// The window, titled with its app id, fills the output; a seat's pointer is mouse 1 and draws the
// first track from (120, 120): its trail in blue and its marker at its end.
TEST_F(WaylandProgramTest, WindowAndTheFirstSeatsTrack) {
    run.devices.AddTo("seat0");
    run.Start();
    EXPECT_TRUE(run.WaitForPixel(5, 5, kBackground));
    const std::size_t before = FocusWith("seat0", 1);
    for (int i = 0; i < 3; ++i) run.devices.Move("seat0", 10, 5);
    ASSERT_TRUE(run.WaitForRecords(before + 3));
    EXPECT_EQ(After(run.Records(), before), (Records{MotionRecord(1, 10, 5), MotionRecord(1, 10, 5), MotionRecord(1, 10, 5)}));
    // The trail runs from (120, 120) to (150, 135); the marker's interior stands right of its end.
    // The pointer's image, which the pictures show, is hidden once the pointer rests.
    ASSERT_TRUE(run.sway.Command("seat * hide_cursor 100"));
    EXPECT_TRUE(run.WaitForPixel(130, 125, 0x0000FF));
    EXPECT_TRUE(run.WaitForPixel(152, 134, kMarkerInterior));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// On an output of scale 2 the window is drawn at the output's own pixels: the track's trail and
// marker are their 1x pixels as 2 x 2 blocks, and the memo's text is rendered at twice its size,
// not doubled (few of the 2 x 2 blocks it inks are one colour; at 1x enlarged, all would be).
TEST_F(WaylandProgramTest, AtScaleTwoTheTrackIsItsPixelsDoubledAndTheTextRenderedAtTwiceItsSize) {
    ASSERT_TRUE(run.sway.Command("output HEADLESS-1 scale 2"));
    run.devices.AddTo("seat0");
    run.Start();
    const std::size_t before = FocusWith("seat0", 1);
    for (int i = 0; i < 3; ++i) run.devices.Move("seat0", 10, 5);
    ASSERT_TRUE(run.WaitForRecords(before + 3));
    ASSERT_TRUE(run.sway.Command("seat * hide_cursor 100"));
    // The trail's pixel (130, 125) and the marker's interior at (152, 134), as 2 x 2 blocks.
    for (auto [x, y, color] : {std::tuple{130, 125, 0x0000FFu}, std::tuple{152, 134, kMarkerInterior}})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_TRUE(run.WaitForPixel(2 * x + dx, 2 * y + dy, color));

    // The memo's inside, within its sunken edge, at (12, 10) of 369 x 101 units.
    const Screenshot shot = run.sway.TakeScreenshot();
    std::map<std::uint32_t, int> colours;
    for (int y = 20; y < 20 + 202; ++y)
        for (int x = 24; x < 24 + 738; ++x) ++colours[shot.Pixel(x, y)];
    const std::uint32_t background = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const BlockCount blocks = UniformBlocks([&](int x, int y) { return shot.Pixel(x, y); }, 24, 20, 738, 202, background);
    EXPECT_GT(blocks.inked, 500);
    EXPECT_LT(blocks.Share(), 0.5) << blocks.uniform << " of " << blocks.inked << " 2x2 blocks of the memo's text one colour";
    std::printf("sway at scale 2: %d of %d 2x2 blocks of the memo's text one colour (%.1f %%)\n", blocks.uniform, blocks.inked,
                100 * blocks.Share());
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// A new size shows the plain background and the controls: the trails are gone.
TEST_F(WaylandProgramTest, ANewSizeShowsThePlainBackgroundAndTheControls) {
    run.devices.AddTo("seat0");
    run.Start();
    FocusWith("seat0", 1);
    for (int i = 0; i < 3; ++i) run.devices.Move("seat0", 10, 5);
    ASSERT_TRUE(run.sway.Command("seat * hide_cursor 100"));
    ASSERT_TRUE(run.WaitForPixel(130, 125, 0x0000FF));
    // Another window beside it: sway gives each half of the output.
    OtherWindow other(run.sway);
    EXPECT_TRUE(run.WaitForPixel(130, 125, kBackground));
    EXPECT_TRUE(run.WaitForPixel(152, 134, kBackground));
    // The edit box's sunken edge: dark grey outside, black inside.
    EXPECT_TRUE(run.WaitForPixel(464, 98, 0x808080));
    EXPECT_TRUE(run.WaitForPixel(465, 98, 0x000000));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// Sizes far apart and back, as fullscreen and a floating window give them, while the compositor
// still holds a buffer of the earlier size: the window is shown at each size in turn, and the
// program goes on until it is closed.
TEST_F(WaylandProgramTest, SizesFarApartAndBack) {
    run.Start();
    // Beside another window the program has half the output (the left half at first, the right
    // one once it is tiled again); fullscreen, all of it; floating, the size it is given, in the
    // middle.
    OtherWindow other(run.sway);
    struct Place {
        int left, right, bottom;  // the right and bottom edges outside
    };
    const Place leftHalf{0, 640, 1024}, rightHalf{640, 1280, 1024}, whole{0, 1280, 1024}, small{490, 790, 612};
    // The background inside the place's bottom corners, something else beside them.
    auto shownAt = [&](const Place& place) {
        const Screenshot shot = run.sway.TakeScreenshot();
        const int y = place.bottom - 5;
        return shot.Pixel(place.left + 5, y) == kBackground && shot.Pixel(place.right - 5, y) == kBackground &&
               (place.left == 0 || shot.Pixel(place.left - 5, y) != kBackground) &&
               (place.right == shot.width || shot.Pixel(place.right + 5, y) != kBackground);
    };
    ASSERT_TRUE(WaitUntil([&] { return shownAt(leftHalf); }));
    const char* floatSmall = "floating enable, resize set 300 200";
    const std::pair<const char*, Place> steps[] = {
        {"fullscreen enable", whole}, {"fullscreen disable", leftHalf}, {floatSmall, small},           {"floating disable", rightHalf},
        {floatSmall, small},          {"fullscreen enable", whole},     {"fullscreen disable", small}, {"floating disable", rightHalf},
    };
    for (const auto& [command, place] : steps) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(run.sway.Command(std::string("[title=\"Corvane\"] ") + command));
        ASSERT_TRUE(WaitUntil([&] { return shownAt(place); }))
            << "exit status " << run.program->Wait(std::chrono::seconds(0)).value_or(-1) << "; " << run.program->Stderr();
    }
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
    EXPECT_EQ(run.program->Stderr(), "");
}

// A window that cannot be drawn, its picture's memory file past a file-size limit, says why on
// standard error, and the program ends with status 1. Its first picture is of its own size, 688 x
// 349: sway leaves the size to a window until it is mapped.
TEST_F(WaylandProgramTest, AWindowThatCannotBeDrawnSaysWhy) {
    WithFileSizeLimit(100 * 1024, [&] { run.program = std::make_unique<ProgramProcess>(run.directory.Path(), "", run.sway.SocketPath()); });
    EXPECT_EQ(run.program->Wait(), 1);
    const std::string said = run.program->Stderr();
    EXPECT_EQ(said.substr(0, said.find('\n') + 1), "Mistrel: cannot make a 960,448-byte buffer for the window: File too large\n") << said;
}

// Buttons and wheels, a record a frame, with the kernel mode's flags and signs.
TEST_F(WaylandProgramTest, ButtonsAndWheelsARecordAFrame) {
    run.devices.AddTo("seat0");
    run.Start();
    const std::size_t before = FocusWith("seat0", 1);
    run.devices.Button("seat0", BTN_SIDE, true);
    run.devices.Button("seat0", BTN_SIDE, false);
    run.devices.Button("seat0", BTN_EXTRA, true);
    run.devices.Notches("seat0", WL_POINTER_AXIS_VERTICAL_SCROLL, 1);
    run.devices.Notches("seat0", WL_POINTER_AXIS_HORIZONTAL_SCROLL, -2);
    ASSERT_TRUE(run.WaitForRecords(before + 5));
    EXPECT_EQ(After(run.Records(), before),
              (Records{ButtonRecord(1, RI_MOUSE_BUTTON_4_DOWN), ButtonRecord(1, RI_MOUSE_BUTTON_4_UP), ButtonRecord(1, RI_MOUSE_BUTTON_5_DOWN),
                       ButtonRecord(1, RI_MOUSE_WHEEL, -120), ButtonRecord(1, RI_MOUSE_HWHEEL, -240)}));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// Two seats are two mice with exact sums, each recorded while its own focus is on the window.
TEST_F(WaylandProgramTest, EachSeatIsAMouse) {
    ASSERT_TRUE(run.sway.Command("seat seat1 fallback false"));
    run.devices.AddTo("seat0");
    run.devices.AddTo("seat1");
    run.Start();
    FocusWith("seat0", 1);
    const std::size_t before = FocusWith("seat1", 2);
    for (int i = 0; i < 5; ++i) run.devices.Move("seat0", 7, 3), run.devices.Move("seat1", -2, 4);
    ASSERT_TRUE(run.WaitForRecords(before + 10));
    long sums[3][2] = {};
    for (const std::string& record : After(run.Records(), before)) {
        for (int index : {1, 2})
            for (auto [dx, dy] : {std::pair{7, 3}, std::pair{-2, 4}})
                if (record == MotionRecord(index, dx, dy)) sums[index][0] += dx, sums[index][1] += dy;
    }
    EXPECT_EQ(sums[1][0], 35);
    EXPECT_EQ(sums[1][1], 15);
    EXPECT_EQ(sums[2][0], -10);
    EXPECT_EQ(sums[2][1], 20);
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// A seat whose keyboard focus is on another client's window is not recorded, though its pointer
// is over the program's window; the other seat, whose focus is on it, is.
TEST_F(WaylandProgramTest, ASeatWhoseFocusIsElsewhereIsNotRecorded) {
    ASSERT_TRUE(run.sway.Command("seat seat1 fallback false"));
    run.devices.AddTo("seat0");
    run.devices.AddTo("seat1");
    run.Start();
    // Both pointers stand on the left; the other window takes the focus and the output's right
    // half, and seat1's click on the program's window takes seat1's focus back. (A pointer that
    // entered the program's window now would take its seat's focus along: sway's focus follows
    // the pointer.)
    for (const char* seat : {"seat0", "seat1"})
        run.devices.MoveTo(seat, 100, 100, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
    OtherWindow other(run.sway);
    const std::size_t before = FocusWith("seat1", 2);
    for (int i = 0; i < 5; ++i) run.devices.Move("seat0", 7, 3);
    // seat1's motion comes after seat0's: once it is recorded, seat0's have been handled.
    run.devices.Move("seat1", 4, 4);
    ASSERT_TRUE(run.WaitForRecords(before + 1));
    EXPECT_EQ(After(run.Records(), before), (Records{MotionRecord(2, 4, 4)}));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// A seat that gains its pointer after the start is recorded with index -1. (Its seat is made
// before: sway takes the devices off the other seats when it makes a seat.)
TEST_F(WaylandProgramTest, ASeatThatGainsAPointerLaterIsUnlisted) {
    ASSERT_TRUE(run.sway.Command("seat seat1 fallback false"));
    run.devices.AddTo("seat0");
    run.Start();
    FocusWith("seat0", 1);
    run.devices.AddTo("seat1");
    const std::size_t later = FocusWith("seat1", -1);
    run.devices.Move("seat1", 3, 3);
    ASSERT_TRUE(run.WaitForRecords(later + 1));
    EXPECT_EQ(After(run.Records(), later), (Records{MotionRecord(-1, 3, 3)}));
    EXPECT_EQ(run.Close(), 0) << run.program->Stderr();
}

// Endings: the close button and an ending signal end it with status 0, the compositor's end with
// status 1 and one line; the log is complete each time.
TEST_F(WaylandProgramTest, EndsWithItsLogComplete) {
    enum class Ending { CloseButton, Signal, CompositorGone };
    for (Ending ending : {Ending::CloseButton, Ending::Signal, Ending::CompositorGone}) {
        SCOPED_TRACE(static_cast<int>(ending));
        SwayProgram session;
        session.devices.AddTo("seat0");
        session.Start();
        session.FocusWith("seat0", 1);
        for (int i = 0; i < 50; ++i) session.devices.Move("seat0", 1, 0);
        session.devices.Sync();
        // Every motion reached the program once its track's marker stands at the last one's end.
        ASSERT_TRUE(session.WaitForPixel(172, 119, kMarkerInterior));
        std::optional<int> status;
        switch (ending) {
            case Ending::CloseButton: status = session.Close(); break;
            case Ending::Signal:
                session.program->Signal(SIGTERM);
                status = session.program->Wait();
                break;
            case Ending::CompositorGone:
                session.sway.Kill();
                status = session.program->Wait();
                break;
        }
        const Records records = session.Records();
        EXPECT_EQ(std::count(records.begin(), records.end(), MotionRecord(1, 1, 0)), 50);
        if (ending == Ending::CompositorGone) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(session.program->Stderr().rfind("Mistrel: the connection to the Wayland compositor was lost: ", 0), 0u)
                << session.program->Stderr();
            const std::string said = session.program->Stderr();
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(status, 0) << session.program->Stderr();
        }
    }
}

}  // namespace
