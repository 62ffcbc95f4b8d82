// The Wayland error box under sway: a second top-level window, transient for the main window,
// showing its message as the canvas draws it; closed by a click or a key on it, or its close
// button.
#include "wayland_error_box.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <functional>
#include <sstream>

#include "headless_sway.h"
#include "virtual_seat_devices.h"
#include "wayland_dispatch.h"
#include "wayland_seats.h"

namespace {

// Where the box is moved to, so that its picture is found on the output.
constexpr int kBoxX = 100, kBoxY = 100;

class WaylandErrorBoxTest : public ::testing::Test {
protected:
    WaylandErrorBoxTest() {
        seats_.onPress = [this](wl_surface* surface) { box_->Press(surface); };
        seats_.onPointerMotion = [this](wl_surface* surface, double, double) { pointerOn_ = surface; };
    }

    // Opens the box over the shown main window and moves it to (kBoxX, kBoxY), without a border;
    // false when sway does not float it as a dialog.
    bool Open(const std::string& message) {
        if (!DispatchUntil([&] { return !main_.Unpresented(); })) return false;
        box_ = std::make_unique<WaylandErrorBox>(display_, &main_, message);
        if (!DispatchUntil([&] { return sway_.Query("get_tree").find("\"name\": \"Error\"") != std::string::npos; })) return false;
        return sway_.Command("[title=\"Error\" floating] border none, move position " + std::to_string(kBoxX) + " " +
                             std::to_string(kBoxY));
    }
    // Dispatches, presenting both windows when they may, until condition holds, for a generous
    // while.
    bool DispatchUntil(const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [this] {
            PresentIfDue(main_);
            if (box_) box_->Present();
        });
    }
    void HandleEverythingSent() {
        devices_.Sync();
        wl_display_roundtrip(display_.display);
    }
    // Moves seat0's pointer to (x, y) of the output and waits until it is over surface, so that a
    // button pressed next is pressed on it: while sway is still placing a window, a press over it
    // reaches no client, and the window has the pointer's enter only once it stands there.
    bool PointAt(int x, int y, wl_surface* surface) {
        devices_.MoveTo("seat0", x, y, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
        return DispatchUntil([&] { return pointerOn_ == surface; });
    }

    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
    WaylandWindow main_{display_, "Corvane", 688, 349, clBtnFace};
    std::unique_ptr<WaylandErrorBox> box_;
    wl_surface* pointerOn_ = nullptr;  // the surface seat0's pointer last entered or moved over
    WaylandSeats seats_{display_,
                        [this](wl_surface* surface) { return surface == main_.Surface() || (box_ && surface == box_->Surface()); }};
    VirtualSeatDevices devices_{sway_.SocketPath()};
};

// The picture the box's message makes: the default font's text 20 pixels in from the top left
// corner, on a box of the given size; by default 200 pixels wide at least, 20 pixels wider than
// the text on each side and 20 higher above and below.
PixelCanvas Expected(const std::string& message, int width = 0, int height = 0) {
    GlyphFonts fonts;
    const GlyphFont& font = fonts.Font(TFont{});
    PixelCanvas picture(width ? width : std::max(200, font.Measure(message).advance + 40),
                        height ? height : font.Ascent() + font.Descent() + 40, clBtnFace);
    font.Draw(picture, clWindowText, 20, 20 + font.Ascent(), message);
    return picture;
}

// The first pixel where the output at (x, y) differs from the picture; "" when none does.
std::string Difference(const Screenshot& shot, const PixelCanvas& picture, int x, int y) {
    for (int row = 0; row < picture.Height(); ++row)
        for (int column = 0; column < picture.Width(); ++column)
            if (shot.Pixel(x + column, y + row) != picture.Pixel(column, row)) {
                std::ostringstream text;
                text << "at (" << column << ", " << row << ") of the box the output shows " << std::hex << shot.Pixel(x + column, y + row)
                     << ", the picture holds " << picture.Pixel(column, row);
                return text.str();
            }
    return "";
}

TEST_F(WaylandErrorBoxTest, IsADialogOfTheMainWindowShowingItsMessage) {
    for (const std::string message : {"Oops", "The log file cannot be written: No space left on device"}) {
        ASSERT_TRUE(Open(message)) << sway_.Query("get_tree");
        const std::string tree = sway_.Query("get_tree");
        EXPECT_NE(tree.find("\"name\": \"Corvane\""), std::string::npos) << tree;
        EXPECT_NE(tree.find("\"app_id\": \"org.mistrel.Mistrel\""), std::string::npos) << tree;
        const PixelCanvas expected = Expected(message);
        std::string difference;
        ASSERT_TRUE(DispatchUntil([&] {
            difference = Difference(sway_.TakeScreenshot(), expected, kBoxX, kBoxY);
            return difference.empty();
        })) << message
            << ": " << difference;
        box_.reset();
        ASSERT_TRUE(DispatchUntil([&] { return sway_.Query("get_tree").find("\"name\": \"Error\"") == std::string::npos; }));
    }
}

// A new size is a new picture, its message drawn again.
TEST_F(WaylandErrorBoxTest, ANewSizeShowsTheMessageAgain) {
    ASSERT_TRUE(Open("Oops"));
    // sway keeps the centre of a floating window that it resizes: the box is moved back.
    ASSERT_TRUE(sway_.Command("[title=\"Error\"] resize set width 400 px height 100 px, move position " + std::to_string(kBoxX) + " " +
                              std::to_string(kBoxY)));
    const PixelCanvas expected = Expected("Oops", 400, 100);
    std::string difference;
    EXPECT_TRUE(DispatchUntil([&] {
        difference = Difference(sway_.TakeScreenshot(), expected, kBoxX, kBoxY);
        return difference.empty();
    })) << difference;
}

// A click elsewhere leaves it open.
TEST_F(WaylandErrorBoxTest, AClickOnItClosesIt) {
    devices_.AddTo("seat0");
    ASSERT_TRUE(Open("Oops"));
    ASSERT_TRUE(PointAt(kBoxX + 300, kBoxY + 300, main_.Surface()));
    devices_.Button("seat0", BTN_LEFT, true);
    devices_.Button("seat0", BTN_LEFT, false);
    HandleEverythingSent();
    EXPECT_FALSE(box_->Closed());
    ASSERT_TRUE(PointAt(kBoxX + 10, kBoxY + 10, box_->Surface()));
    devices_.Button("seat0", BTN_RIGHT, true);
    EXPECT_TRUE(DispatchUntil([&] { return box_->Closed(); }));
}

// It has the keyboard focus once it opens.
TEST_F(WaylandErrorBoxTest, AKeyClosesIt) {
    devices_.AddTo("seat0");
    ASSERT_TRUE(Open("Oops"));
    ASSERT_TRUE(DispatchUntil([&] { return sway_.Focused("Error"); }));
    devices_.Key("seat0", KEY_ENTER, true);
    EXPECT_TRUE(DispatchUntil([&] { return box_->Closed(); }));
}

TEST_F(WaylandErrorBoxTest, ItsCloseButtonClosesIt) {
    ASSERT_TRUE(Open("Oops"));
    ASSERT_TRUE(sway_.Command("[title=\"Error\"] kill"));
    EXPECT_TRUE(DispatchUntil([&] { return box_->Closed(); }));
}

}  // namespace
