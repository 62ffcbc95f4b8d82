// The program on X11 at the scale the desktop asks for with its Xft.dpi resource, which xrdb sets
// on the root window as desktops do: the real program on an Xvfb, its window and its controls'
// windows that many times their layout's size, its text rendered at that size (not enlarged).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "program_process.h"
#include "surface_scale.h"
#include "uniform_blocks.h"
#include "x_client.h"
#include "xvfb.h"

namespace {

struct DpiCase {
    const char* name;
    const char* resources;  // for xrdb; none set when null
    int in120ths;           // the scale the program must take
};

const DpiCase kCases[] = {
    {"no Xft.dpi", nullptr, 120},
    {"96 dpi", "Xft.dpi: 96", 120},
    {"192 dpi", "Xft.dpi: 192", 240},
    {"144 dpi", "Xft.dpi: 144", 180},
    {"below 96 dpi", "Xft.dpi: 48", 120},
    {"not a number", "Xft.dpi: high", 120},
};

// Sets the X server's resources as a desktop's session does.
void SetResources(const std::string& display, const char* resources) {
    const std::string command = "printf '%s\\n' '" + std::string(resources) + "' | DISPLAY=" + display + " xrdb -merge";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The rows of a picture of width pixels that hold a dark pixel.
int InkedRows(const XClient::Picture& picture, int width) {
    int rows = 0;
    for (std::size_t y = 0; y < picture.size() / width; ++y) {
        bool inked = false;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture[y * width + x];
            inked = inked || ((pixel >> 16 & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80);
        }
        rows += inked;
    }
    return rows;
}

// Each case on an Xvfb of its own, the one without the resource first: its text is the measure
// the others' is compared with.
TEST(X11Scale, TheWindowFollowsTheDesktopsXftDpi) {
    constexpr int kClientWidth = 688, kClientHeight = 349;
    // The memo, the edit box and the button, as the layout places them.
    const std::vector<std::array<int, 4>> kChildren = {{272, 296, 75, 25}, {464, 88, 121, 21}, {8, 8, 377, 105}};
    // The memo's inside, within its sunken edge, where only text is.
    constexpr int kInsideLeft = 8 + 4, kInsideTop = 8 + 2, kInsideWidth = 377 - 8, kInsideHeight = 105 - 4;
    int unitInkedRows = 0;
    for (const DpiCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const SurfaceScale scale = SurfaceScale::In120ths(c.in120ths);
        Xvfb xvfb({"-screen", "0", "3000x1500x24"});
        if (c.resources) SetResources(xvfb.Display(), c.resources);
        TempDirectory directory;
        ProgramProcess program(directory.Path(), xvfb.Display());
        XClient client(xvfb.Display());
        const auto window = client.WaitForFocusedWindow("Corvane");
        ASSERT_TRUE(window) << "the window did not open";

        const XClient::Geometry geometry = client.GetGeometry(*window);
        EXPECT_EQ(geometry.width, scale.Pixels(kClientWidth));
        EXPECT_EQ(geometry.height, scale.Pixels(kClientHeight));
        std::vector<std::array<int, 4>> children;
        for (Window child : client.Children(*window)) {
            XWindowAttributes bounds;
            XGetWindowAttributes(client.display(), child, &bounds);
            children.push_back({bounds.x, bounds.y, bounds.width, bounds.height});
        }
        std::vector<std::array<int, 4>> expected;
        for (auto [left, top, width, height] : kChildren)
            expected.push_back({scale.Pixels(left), scale.Pixels(top), scale.Pixels(width), scale.Pixels(height)});
        ASSERT_EQ(children, expected);
        // Once the edit box (the second child) has been painted again on request, everything the
        // program had to paint before is painted.
        ASSERT_TRUE(client.WaitForEventsHandled(client.Children(*window)[1]));

        const int left = scale.Pixels(kInsideLeft), top = scale.Pixels(kInsideTop);
        const int width = scale.Pixels(kInsideWidth), height = scale.Pixels(kInsideHeight);
        const XClient::Picture memo = client.Pixels(*window, left, top, width, height);
        const int inked = InkedRows(memo, width);
        if (scale.IsOne() && !unitInkedRows) unitInkedRows = inked;
        // The text's rows as many times taller as the scale, give or take the hinting of each size.
        EXPECT_NEAR(inked, unitInkedRows * scale.Factor(), unitInkedRows * 0.15) << inked << " rows inked, " << unitInkedRows << " at 1x";
        if (scale.Value() == 2 * SurfaceScale::kOne) {
            // The background is the memo's most common colour.
            std::map<std::uint32_t, int> colours;
            for (std::uint32_t pixel : memo) ++colours[pixel];
            const std::uint32_t background =
                std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
            const BlockCount blocks = UniformBlocks([&](int x, int y) { return memo[static_cast<std::size_t>(y) * width + x]; }, 0, 0, width,
                                                    height, background);
            EXPECT_LT(blocks.Share(), 0.5) << blocks.uniform << " of " << blocks.inked << " 2x2 blocks of the memo's text one colour";
            std::printf("X11 at 192 dpi: %d of %d 2x2 blocks of the memo's text one colour (%.1f %%)\n", blocks.uniform, blocks.inked,
                        100 * blocks.Share());
        }
        client.RequestClose(*window);
        EXPECT_EQ(program.Wait(), 0);
    }
}

}  // namespace
