// The latency section's floor: the least a client does to show a raw motion. A window of
// Mistrel's client size, named "Floor", whose only work is to select one slave pointer's raw
// motion and, for each event, exclusive-or Mistrel's marker (6 x 6, to the right of the point and
// centred on it vertically) away at the old position and back at the new one, then flush. The
// marker is stamped from a pixmap, as Mistrel stamps it: one copy request a figure. It runs until
// it is killed.
//
// Usage: mistrel_latency_floor DEVICE WIDTH HEIGHT LEFT TOP X Y
//        the slave pointer's X id, the window's size and place, the marker's first point
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMarker = 6;
// Mistrel's colours on a 24-bit TrueColor screen (Xvfb's): the window's button face, the
// marker's lime outline and white inside.
constexpr unsigned long kButtonFace = 0xD4D0C8, kLime = 0x00FF00, kWhite = 0xFFFFFF;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: mistrel_latency_floor DEVICE WIDTH HEIGHT LEFT TOP X Y\n");
        return 2;
    }
    int numbers[7];
    for (int i = 0; i < 7; ++i) numbers[i] = std::atoi(argv[i + 1]);
    const auto [device, width, height, left, top, startX, startY] = numbers;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mistrel_latency_floor: cannot open the display\n");
        return 1;
    }
    int opcode, event, error, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) || XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "mistrel_latency_floor: no XInput 2.2\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                              kButtonFace);
    XStoreName(display, window, "Floor");
    XSelectInput(display, window, ExposureMask);

    // The stamp: the marker on 0, which exclusive-or leaves the window's pixels alone with.
    const Pixmap stamp = XCreatePixmap(display, window, kMarker, kMarker, static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display))));
    const GC gc = XCreateGC(display, stamp, 0, nullptr);
    XSetForeground(display, gc, 0);
    XFillRectangle(display, stamp, gc, 0, 0, kMarker, kMarker);
    XSetForeground(display, gc, kWhite);
    XFillArc(display, stamp, gc, 0, 0, kMarker, kMarker, 0, 360 * 64);
    XSetForeground(display, gc, kLime);
    XDrawArc(display, stamp, gc, 0, 0, kMarker - 1, kMarker - 1, 0, 360 * 64);
    XSetFunction(display, gc, GXxor);
    XSetGraphicsExposures(display, gc, False);
    auto stampAt = [&](int x, int y) { XCopyArea(display, stamp, window, gc, 0, 0, kMarker, kMarker, x, y - kMarker / 2); };

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{device, sizeof bits, bits};
    XISelectEvents(display, root, &mask, 1);
    XMapWindow(display, window);

    int x = startX, y = startY;
    for (;;) {
        XEvent next;
        XNextEvent(display, &next);
        if (next.type == Expose && next.xexpose.count == 0) {
            XClearWindow(display, window);
            stampAt(x, y);
            XFlush(display);
        } else if (next.xcookie.type == GenericEvent && next.xcookie.extension == opcode && XGetEventData(display, &next.xcookie)) {
            const auto& raw = *static_cast<const XIRawEvent*>(next.xcookie.data);
            double delta[2] = {};
            const double* value = raw.raw_values;
            for (int axis = 0; axis < raw.valuators.mask_len * 8; ++axis)
                if (XIMaskIsSet(raw.valuators.mask, axis)) {
                    if (axis < 2) delta[axis] = *value;
                    ++value;
                }
            stampAt(x, y);
            x += static_cast<int>(delta[0]);
            y += static_cast<int>(delta[1]);
            stampAt(x, y);
            XFlush(display);
            XFreeEventData(display, &next.xcookie);
        }
    }
}
