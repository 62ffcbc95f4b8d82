// The pointer's image over the program's window under sway, as grim draws the pointers: the
// arrow of the cursor theme that XCURSOR_THEME names, at XCURSOR_SIZE, and on an output of scale 2
// the theme's image for twice the size. The tests' own theme, whose cursors are plain squares
// unlike sway's own arrow, shows that the image is the window's.
// Xlib's macros break GoogleTest's headers when they come first.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xcursor/Xcursor.h>
// clang-format on
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "headless_sway.h"
#include "virtual_seat_devices.h"
#include "wayland_dispatch.h"
#include "wayland_seats.h"
#include "wayland_window.h"

namespace {

// One image of a cursor: a square of one colour, for a nominal size.
struct Square {
    int nominalSize, side, hotX, hotY;
    std::uint32_t rgb;
};

struct Cursor {
    const char* name;
    std::vector<Square> squares;
};

struct PointerImageCase {
    const char* name;
    std::vector<Cursor> theme;
    const char* size;  // XCURSOR_SIZE, unset when null
    Square shown;      // in the output's pixels
    int outputScale = 1;
};

void PrintTo(const PointerImageCase& pointerImageCase, std::ostream* out) { *out << pointerImageCase.name; }

const Square kSmallMagenta{24, 6, 2, 3, 0xFF00FF}, kLargeCyan{48, 12, 5, 4, 0x00FFFF}, kYellow{24, 8, 0, 0, 0xFFFF00};
// For an output of scale 2: a 2x image (its hot spot on even pixels, as a surface's coordinates
// can place it), one whose size 2 does not divide, and the 1x image as the compositor doubles it.
const Square kLargeEvenCyan{48, 12, 6, 4, 0x00FFFF}, kLargeOddCyan{48, 13, 6, 4, 0x00FFFF}, kSmallMagentaDoubled{24, 12, 4, 6, 0xFF00FF};

class WaylandPointerImageTest : public ::testing::TestWithParam<PointerImageCase> {
protected:
    WaylandPointerImageTest() {
        char pattern[] = "/tmp/mistrel-cursors.XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        themes_ = pattern;
        std::filesystem::create_directories(themes_ / "squares/cursors");
        for (const auto& cursor : GetParam().theme) Write(cursor);
        setenv("XCURSOR_PATH", themes_.c_str(), 1);
        setenv("XCURSOR_THEME", "squares", 1);
        if (GetParam().size) setenv("XCURSOR_SIZE", GetParam().size, 1);
    }
    ~WaylandPointerImageTest() override {
        unsetenv("XCURSOR_PATH"), unsetenv("XCURSOR_THEME"), unsetenv("XCURSOR_SIZE");
        std::filesystem::remove_all(themes_);
    }
    void Write(const Cursor& cursor) {
        XcursorImages* images = XcursorImagesCreate(static_cast<int>(cursor.squares.size()));
        for (const auto& square : cursor.squares) {
            XcursorImage* image = XcursorImageCreate(square.side, square.side);
            image->size = square.nominalSize;
            image->xhot = square.hotX, image->yhot = square.hotY;
            std::fill_n(image->pixels, square.side * square.side, 0xFF000000 | square.rgb);
            images->images[images->nimage++] = image;
        }
        const std::string path = themes_ / "squares/cursors" / cursor.name;
        ASSERT_TRUE(XcursorFilenameSaveImages(path.c_str(), images));
        XcursorImagesDestroy(images);
    }
    bool DispatchUntil(const std::function<bool()>& condition) {
        return ::DispatchUntil(display_, condition, [this] { PresentIfDue(window_); });
    }
    // Where the output differs from the square with its hot spot at (x, y) and the window's
    // background in a ring of one pixel around it; "" when it does not.
    static std::string Difference(const Screenshot& shot, const Square& square, int x, int y) {
        const int left = x - square.hotX, top = y - square.hotY;
        for (int row = top - 1; row <= top + square.side; ++row)
            for (int column = left - 1; column <= left + square.side; ++column) {
                const bool inside = row >= top && row < top + square.side && column >= left && column < left + square.side;
                const std::uint32_t expected = inside ? square.rgb : PixelOf(clBtnFace);
                if (shot.Pixel(column, row) != expected) {
                    std::ostringstream text;
                    text << std::hex << "at (" << std::dec << column << ", " << row << ") the output shows " << std::hex
                         << shot.Pixel(column, row) << ", not " << expected;
                    return text.str();
                }
            }
        return "";
    }

    std::filesystem::path themes_;
    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
    WaylandWindow window_{display_, "Corvane", 688, 349, clBtnFace};
    VirtualSeatDevices devices_{sway_.SocketPath()};
};

TEST_P(WaylandPointerImageTest, IsTheThemesArrowOverTheWindow) {
    const int scale = GetParam().outputScale;
    if (scale != 1) {
        ASSERT_TRUE(sway_.Command("output HEADLESS-1 scale " + std::to_string(scale)));
    }
    const int width = HeadlessSway::kOutputWidth / scale, height = HeadlessSway::kOutputHeight / scale;
    WaylandSeats seats(display_, [this](wl_surface* surface) { return surface == window_.Surface(); });
    double pointerX = -1, pointerY = -1;
    seats.onPointerMotion = [&](wl_surface*, double x, double y) { pointerX = x, pointerY = y; };
    ASSERT_TRUE(DispatchUntilShownAt(display_, window_, width, height));
    devices_.AddTo("seat0");
    devices_.MoveTo("seat0", 300, 200, width, height);
    ASSERT_TRUE(DispatchUntil([&] { return pointerX == 300 && pointerY == 200; }));
    // The image is drawn with a later frame of the output's: taken again until it shows.
    std::string difference;
    EXPECT_TRUE(DispatchUntil([&] {
        difference = Difference(sway_.TakeScreenshot(true), GetParam().shown, 300 * scale, 200 * scale);
        return difference.empty();
    })) << difference;
}

// The theme's "left_ptr" at the size asked, 24 by default; "default" where it has no "left_ptr".
INSTANTIATE_TEST_SUITE_P(Themes, WaylandPointerImageTest,
                         ::testing::Values(PointerImageCase{"LeftPointerAtTheDefaultSize",
                                                            {{"left_ptr", {kSmallMagenta, kLargeCyan}}, {"default", {kYellow}}},
                                                            nullptr,
                                                            kSmallMagenta},
                                           PointerImageCase{
                                               "DefaultAtTheSizeAsked", {{"default", {kSmallMagenta, kLargeCyan}}}, "48", kLargeCyan},
                                           PointerImageCase{"TwiceTheSizeOnAnOutputOfScale2",
                                                            {{"left_ptr", {kSmallMagenta, kLargeEvenCyan}}},
                                                            nullptr,
                                                            kLargeEvenCyan,
                                                            2},
                                           PointerImageCase{"TheDoubled1xImageWhereScale2DoesNotDivideTheLargerOne",
                                                            {{"left_ptr", {kSmallMagenta, kLargeOddCyan}}},
                                                            nullptr,
                                                            kSmallMagentaDoubled,
                                                            2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
