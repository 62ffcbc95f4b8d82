// The test's X client.
#include "x_client.h"

#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

// The count is kept for the whole process, as the handler set with XSetErrorHandler is, so Errors
// reports errors from every XClient.
std::atomic<int> errors = 0;

// A request that fails (about a window of the program's that has gone, say, because the program
// ended when it should not have) is counted and reported, instead of ending the whole test
// program as Xlib's default handler would.
int ReportError(Display* display, XErrorEvent* error) {
    ++errors;
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "test client: X error %s from request %d.%d\n", text, error->request_code, error->minor_code);
    // Xlib ignores the value an error handler returns.
    return 0;
}

}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open display " + display);
    // The handler is process-wide and replaces whatever handler was set before, for every display.
    XSetErrorHandler(ReportError);
}

XClient::~XClient() { XCloseDisplay(display_); }

int XClient::Errors() { return errors; }

std::string XClient::Name(Window window) {
    char* name = nullptr;
    std::string result;
    // The result is empty when the window has no name or the request fails; the name is freed
    // whenever one was returned.
    if (XFetchName(display_, window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
}

std::vector<Window> XClient::Children(Window window) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    // On failure the list is empty. The array Xlib returned is freed either way.
    if (XQueryTree(display_, window, &root, &parent, &children, &count)) result.assign(children, children + count);
    if (children) XFree(children);
    return result;
}

std::optional<Window> XClient::WaitForWindow(const std::string& name, std::chrono::seconds timeout) {
    std::optional<Window> found;
    WaitUntil(
        [&] {
            // Only direct children of the root are checked, each polled again on every pass of
            // WaitUntil.
            for (Window window : Children(DefaultRootWindow(display_))) {
                XWindowAttributes attributes;
                // A matching name is not enough: the window must also be viewable, that is mapped
                // with all its ancestors mapped.
                if (Name(window) == name && XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::optional<Window> XClient::WaitForFocusedWindow(const std::string& name, std::chrono::seconds timeout) {
    std::optional<Window> window = WaitForWindow(name, timeout);
    // Each wait gets the full timeout, so finding the window and then its focus may together take
    // up to twice timeout.
    if (!window || !WaitUntil([&] { return Focus() == *window; }, timeout)) return std::nullopt;
    return window;
}

void XClient::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the WM_PROTOCOLS/WM_DELETE_WINDOW message a window manager sends for a close button.
    // With NoEventMask it goes to the client that created the window.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    // The flush sends the message without waiting for the program to act on it.
    XFlush(display_);
}

XClient::Geometry XClient::GetGeometry(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child;
    // The window's attributes give its position relative to its parent, so its origin is
    // translated into root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

XClient::Picture XClient::Pixels(Window window, int x, int y, int width, int height) {
    // The sync makes the server process every earlier request before the image is read.
    XSync(display_, False);
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    Picture picture;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) picture.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

void XClient::FocusRoot() {
    // The sync makes the focus change take effect before this returns.
    XSetInputFocus(display_, DefaultRootWindow(display_), RevertToNone, CurrentTime);
    XSync(display_, False);
}

Window XClient::EditBox(Window window) {
    for (Window child : Children(window)) {
        Geometry geometry = GetGeometry(child);
        // The edit box is the first direct child that is 121×21. The result is 0 when no child has
        // that size.
        if (geometry.width == 121 && geometry.height == 21) return child;
    }
    return 0;
}

bool XClient::WaitForEventsHandled(Window editBox, std::chrono::seconds timeout) {
    constexpr std::uint32_t kBackground = 0xD4D0C8;
    auto painted = [&] { return Pixel(editBox, 0, 0) != kBackground; };
    // A box not painted yet (the window's first exposure) is waited for first: that paint would
    // pass for the answer.
    if (!WaitUntil(painted, timeout)) return false;
    // Zero width and height reach the box's edges. With exposures True, the server sends the
    // program an Expose, which it handles after the events sent before it; the box's repaint is
    // what the second wait looks for.
    XClearArea(display_, editBox, 0, 0, 0, 0, True);
    // The sync makes the clear happen before the corner pixel is sampled again.
    XSync(display_, False);
    return WaitUntil(painted, timeout);
}

Window XClient::Focus() {
    Window focus;
    int revert;
    XGetInputFocus(display_, &focus, &revert);
    // The revert mode is discarded. focus may also be None or PointerRoot rather than a window.
    return focus;
}

// The condition is evaluated at least once, even with a zero timeout, and then every 5 ms until it
// holds or the deadline has passed.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
