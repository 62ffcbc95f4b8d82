// The demo: starts Mistrel on a private Xvfb, leads three mice so that its three tracks draw a
// square, a triangle and a spiral, saves a picture of the window and closes it.
//
// The program lists Xvfb's own two pointers first, so mouse index 1 (track 1) is Xvfb's mouse,
// and the two virtual mice made here have indexes 2 and 3 (tracks 2 and 3). It reads the mice
// through X11 alone because its DISPLAY names a host: where it can open the kernel's mouse nodes
// (as root) it would otherwise leave Xvfb's mouse out, and the figures would change tracks.
#include "figure_pen.h"
#include "program_process.h"
#include "slave_pointer.h"
#include "virtual_mice.h"
#include "x_client.h"
#include "xvfb.h"

#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "mistrel_demo: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: mistrel_demo PICTURE.png");
    const std::string picture = argv[1];

    Xvfb xvfb({"-listen", "tcp"});
    XClient client(xvfb.Display());
    SlavePointer xvfbMouse(client.display(), "Xvfb mouse");
    VirtualMice mice(client.display(), 2);
    TempDirectory directory;
    ProgramProcess program(directory.Path(), "localhost" + xvfb.Display());
    auto window = client.WaitForFocusedWindow("Corvane");
    if (!window) return Fail("the window did not open with the focus");

    // Each figure starts where its track does and ends with one side drawn again, so that the
    // marker at the head stands on a corner apart from the mark the first step leaves.
    // Track 1 (blue) from (120, 120): a square.
    FigurePen square([&](int dx, int dy) { xvfbMouse.Move(dx, dy); }, 120, 120);
    for (auto [x, y] : {std::pair{10, 120}, {10, 230}, {120, 230}, {120, 120}, {10, 120}}) square.LineTo(x, y);
    // Track 2 (green) from (150, 150): a triangle, pointing down.
    FigurePen triangle([&](int dx, int dy) { mice.Move(0, dx, dy); }, 150, 150);
    for (auto [x, y] : {std::pair{290, 150}, {220, 240}, {150, 150}, {290, 150}}) triangle.LineTo(x, y);
    // Track 3 (red) from (100, 100), behind the memo: out from behind it to the top of a spiral,
    // then three turns inwards.
    FigurePen spiral([&](int dx, int dy) { mice.Move(1, dx, dy); }, 100, 100);
    spiral.LineTo(370, 100);
    constexpr double kCentreX = 520, kCentreY = 200, kOuter = 80, kInner = 12, kTurns = 3;
    for (int point = 0; point <= 360; ++point) {
        double along = point / 360.0, radius = kOuter - (kOuter - kInner) * along;
        double angle = 2 * std::numbers::pi * kTurns * along - std::numbers::pi / 2;
        spiral.LineTo(kCentreX + radius * std::cos(angle), kCentreY + radius * std::sin(angle));
    }
    mice.Sync();
    if (!client.WaitForEventsHandled(client.EditBox(*window))) return Fail("the program did not draw the figures");

    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", *window);
    std::string import = "import -display " + xvfb.Display() + " -window " + id + " '" + picture + "'";
    if (std::system(import.c_str()) != 0) return Fail("could not take the picture with: " + import);

    client.RequestClose(*window);
    auto status = program.Wait();
    if (status != 0) return Fail("the program did not end normally");
    std::printf("Saved %s: tracks 1 to 3 drew a square, a triangle and a spiral.\n", picture.c_str());
    return 0;
}
