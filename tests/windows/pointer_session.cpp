// Drives one session of the Windows program on a test X server from outside: waits for its
// window, moves the pointer over it with XTest (one jump into it, then relative steps), waits
// until the window shows that it has handled the motion, and closes it through the window
// manager protocol. Usage: pointer_session DISPLAY WINDOW-NAME; exit status 0 when every
// step happened.
#include "x_client.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The system pointer readout, Label2: fuchsia text at (40, 248) of the client area, which is
// the whole X window under Wine. "Label2" ends left of x = 76; a position written there,
// "X = ... , ...", reaches further.
constexpr int kReadoutLeft = 76, kReadoutTop = 246, kReadoutWidth = 124, kReadoutHeight = 18;
constexpr std::uint32_t kFuchsia = 0xFF00FF;

constexpr int kSteps = 20;

int Fail(const std::string& why) {
    std::fprintf(stderr, "pointer_session: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: pointer_session DISPLAY WINDOW-NAME");
    XClient client(argv[1]);
    Display* display = client.display();
    int base, error, major, minor;
    if (!XTestQueryExtension(display, &base, &error, &major, &minor)) return Fail("the X server has no XTEST");

    // The first start of Wine in a new prefix takes a while.
    auto window = client.WaitForWindow(argv[2], std::chrono::seconds(120));
    if (!window) return Fail(std::string("no window named ") + argv[2]);
    XClient::Geometry geometry = client.GetGeometry(*window);
    if (geometry.width < kReadoutLeft + kReadoutWidth || geometry.height < kReadoutTop + kReadoutHeight)
        return Fail("the window is too small to show the pointer readout");

    // Into the window, then small relative steps that stay inside it.
    XTestFakeMotionEvent(display, DefaultScreen(display), geometry.x + geometry.width / 2, geometry.y + geometry.height / 2, CurrentTime);
    for (int step = 0; step < kSteps; ++step) XTestFakeRelativeMotionEvent(display, step % 2 ? -3 : 4, step % 2 ? 2 : -1, CurrentTime);
    XSync(display, False);

    // The readout follows the window's mouse-move messages, which come after the raw input of
    // the same motion: once it shows a position, packets have been handled. Closing earlier
    // would let the close overtake the motion still queued.
    bool handled = WaitUntil(
        [&] {
            auto readout = client.Pixels(*window, kReadoutLeft, kReadoutTop, kReadoutWidth, kReadoutHeight);
            return std::find(readout.begin(), readout.end(), kFuchsia) != readout.end();
        },
        std::chrono::seconds(60));
    if (!handled) return Fail("the pointer readout did not show the pointer's position");

    client.RequestClose(*window);
    return 0;
}
