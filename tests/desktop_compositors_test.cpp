// The program's Wayland window on the compositors of GNOME (mutter, headless) and KDE (KWin,
// nested in an Xvfb), in kernel mode on mice made by umockdev (the test runs under the preload,
// and so does the program it starts): the window maps with its frame and the keyboard focus, the
// three mice are recorded exactly and draw their three tracks (where the output can be pictured:
// KWin's), nothing is recorded while another client's window has the focus, and the frame's close
// button ends the program with exit status 0 and every record in the log.
#include <gtest/gtest.h>

#include "focused_window.h"
#include "headless_mutter.h"
#include "log_records.h"
#include "mock_input_devices.h"
#include "nested_kwin.h"
#include "reference_record.h"
#include "running_program.h"
#include "three_tracks.h"
#include "x_client.h"

#include <optional>

namespace {

using Records = std::vector<std::string>;

constexpr std::uint32_t kBackground = 0xD4D0C8;

input_event Rel(unsigned short code, int value) { return Event(EV_REL, code, value); }
input_event Key(unsigned short code, int value) { return Event(EV_KEY, code, value); }

Records After(const Records& records, std::size_t count) {
    return {records.begin() + static_cast<long>(std::min(count, records.size())), records.end()};
}

std::string MiddleClickRecord(int index, bool down) {
    RAWMOUSE mouse{};
    mouse.usButtonFlags = down ? RI_MOUSE_MIDDLE_BUTTON_DOWN : RI_MOUSE_MIDDLE_BUTTON_UP;
    const std::string record = ReferenceRecord(index, mouse);
    return record.substr(0, record.size() - 2);
}

// The program's window in a picture of the output: its client area, found as the first row of
// the form's background, and the frame's title bar above it, as far up as the desktop's colour
// (the output's corner) is not seen.
struct WindowPicture {
    XClient::Picture pixels;
    int width = 0;
    int left = -1, top = -1, right = -1;  // the client area's first row, right exclusive
    int titleHeight = 0;

    WindowPicture(XClient::Picture picture, int outputWidth) : pixels(std::move(picture)), width(outputWidth) {
        const int height = static_cast<int>(pixels.size()) / width;
        for (int y = 0; y < height && top < 0; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) == kBackground) {
                    left = x, top = y;
                    for (right = x; right < width && At(right, y) == kBackground; ++right) {}
                    break;
                }
        if (top < 0) return;
        const std::uint32_t desktop = At(0, 0);
        while (titleHeight < top && At(left + 10, top - titleHeight - 1) != desktop) ++titleHeight;
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // A pixel of the client area.
    std::uint32_t Client(int x, int y) const { return At(left + x, top + y); }
};

// GNOME's compositor. Its headless output gives a test no picture; it offers no frames, so the
// frame library draws the program's, whose close button shows that it is there.
class Mutter {
public:
    Mutter() {
        // A key makes the seat's keyboard, so that a window can have the keyboard focus.
        mutter_.Key(KEY_LEFTSHIFT, true);
        mutter_.Key(KEY_LEFTSHIFT, false);
    }
    static constexpr bool kPictured = false;
    std::string SocketPath() const { return mutter_.SocketPath(); }
    // Super+Up maximises the focused window: the frame's title bar, 24 pixels high, then spans the
    // output's top, its close button the rightmost 32 pixels.
    void ClickCloseButton() {
        mutter_.Key(KEY_LEFTMETA, true);
        mutter_.Key(KEY_UP, true);
        mutter_.Key(KEY_UP, false);
        mutter_.Key(KEY_LEFTMETA, false);
        mutter_.Move(2 * HeadlessMutter::kWidth, -2 * HeadlessMutter::kHeight);
        mutter_.Move(-16, 12);
        mutter_.Button(BTN_LEFT, true);
        mutter_.Button(BTN_LEFT, false);
    }

private:
    HeadlessMutter mutter_;
};

// KDE's compositor, which draws the program's frame itself (Breeze's): its title bar's
// rightmost button, as wide as the bar is high, is the close button.
class Kwin {
public:
    static constexpr bool kPictured = true;
    std::string SocketPath() const { return kwin_.SocketPath(); }
    WindowPicture Picture() { return {kwin_.Picture(), NestedKwin::kWidth}; }
    void ClickCloseButton() {
        const WindowPicture window = Picture();
        if (window.top < 0) return;
        kwin_.Click(window.right - window.titleHeight / 2, window.top - window.titleHeight / 2);
    }

private:
    NestedKwin kwin_;
};

// The program on the desktop's compositor, in kernel mode on three mice plugged in before it
// starts.
template <typename Desktop>
class DesktopRun {
public:
    DesktopRun() : program(directory.Path(), "", desktop.SocketPath()) {}

    // The window maps with its frame and the focus of the compositor's seat; the mice are recorded
    // exactly and draw their tracks; another client's window stops the records while it has the
    // focus; the frame's close button ends the program with every record in the log.
    void Check() {
        // The window maps and takes the focus: a mouse's click is recorded.
        const std::size_t before = WaitUntilRecorded(first, 1);
        SendRead(first, {Rel(REL_X, 60), Report()});
        SendRead(second, {Rel(REL_Y, 60), Report()});
        SendRead(third, {Rel(REL_Y, 100), Report()});
        ASSERT_TRUE(WaitUntil([&] { return Recorded().size() >= before + 3; }));
        EXPECT_EQ(After(Recorded(), before), (Records{MotionRecord(1, 60, 0), MotionRecord(2, 0, 60), MotionRecord(3, 0, 100)}));
        if constexpr (Desktop::kPictured) {
            std::optional<WindowPicture> window;
            const auto tracksDrawn = [&] {
                for (const TrackDrawn& track : kThreeTracks)
                    if (window->Client(track.x, track.y) != track.color ||
                        window->Client(track.MarkerX(), track.MarkerY()) != kMarkerInterior)
                        return false;
                return true;
            };
            EXPECT_TRUE(WaitUntil([&] { return window.emplace(desktop.Picture()), window->top >= 0 && tracksDrawn(); }))
                << "the three tracks are not drawn";
            EXPECT_GE(window->titleHeight, 20) << "no title bar above the window";
        }

        // While another client's window has the focus, a motion is read and not recorded; once
        // that window has gone, the focus comes back.
        const std::size_t shown = Recorded().size();
        {
            FocusedWindow other(desktop.SocketPath());
            SendRead(first, {Rel(REL_X, 7), Report()});
        }
        WaitUntilRecorded(first, 1);
        const Records seen = Recorded();
        for (const std::string& record : After(seen, shown))
            EXPECT_TRUE(record == MiddleClickRecord(1, true) || record == MiddleClickRecord(1, false))
                << "recorded without the focus: " << record;

        // A motion read just before the close button is clicked is in the log once the program
        // has ended.
        SendRead(second, {Rel(REL_Y, 5), Report()});
        std::optional<int> status;
        for (int attempt = 0; attempt < 10 && !status; ++attempt) {
            desktop.ClickCloseButton();
            status = program.Wait(std::chrono::seconds(2));
        }
        EXPECT_EQ(status, 0) << program.Stderr();
        Records expected = seen;
        expected.push_back(MotionRecord(2, 0, 5));
        EXPECT_EQ(Recorded(), expected);
    }

private:
    // Sends the events and waits until the program has read them from the node.
    void SendRead(MockInputDevice& mouse, const std::vector<input_event>& events) {
        mouse.Send(events);
        ASSERT_TRUE(WaitUntil([&] { return !mouse.Unread(); })) << "the program does not read " << mouse.Node();
    }
    // Clicks the mouse's middle button until the program records it, which it does once its
    // window has a seat's keyboard focus; returns the number of records then.
    std::size_t WaitUntilRecorded(MockInputDevice& mouse, int index) {
        const std::size_t from = Recorded().size();
        const auto recorded = [&] {
            const Records records = After(Recorded(), from);
            return std::find(records.begin(), records.end(), MiddleClickRecord(index, false)) != records.end();
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            SendRead(mouse, {Key(BTN_MIDDLE, 1), Report(), Key(BTN_MIDDLE, 0), Report()});
            if (WaitUntil(recorded, std::chrono::seconds(2))) return Recorded().size();
        }
        ADD_FAILURE() << "mouse " << index << " is never recorded; standard error: " << program.Stderr();
        return 0;
    }
    Records Recorded() const { return LogRecords(ReadFile(directory.File("log.txt"))); }

    MockInputDevices devices;
    MockInputDevice& third = devices.Add(9, {MockKind::Mouse, "Third Mouse"});
    MockInputDevice& first = devices.Add(4, {MockKind::Mouse, "First Mouse"});
    MockInputDevice& second = devices.Add(6, {MockKind::Mouse, "Second Mouse"});
    Desktop desktop;
    TempDirectory directory;
    ProgramProcess program;
};

TEST(MutterWindow, RecordsTheMiceWhileFocusedAndClosesByItsFrame) { DesktopRun<Mutter>().Check(); }

TEST(KwinWindow, RecordsTheMiceWhileFocusedAndClosesByItsFrame) { DesktopRun<Kwin>().Check(); }

}  // namespace
