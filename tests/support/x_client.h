// A test's own connection to the X server: finding the program's window, reading its pixels,
// closing it through the window manager protocol.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }
    // How many X errors the requests of the test's clients have met so far.
    static int Errors();

    // The top-level window with this name, waited for up to timeout.
    std::optional<Window> WaitForWindow(const std::string& name, std::chrono::seconds timeout = std::chrono::seconds(20));
    // The same, once it has the keyboard focus, as a program's main window takes it at start.
    std::optional<Window> WaitForFocusedWindow(const std::string& name, std::chrono::seconds timeout = std::chrono::seconds(20));
    // Asks the window to close, as a window manager's close box does.
    void RequestClose(Window window);
    // The window's position relative to the root, and its size.
    struct Geometry {
        int x, y, width, height;
    };
    Geometry GetGeometry(Window window);
    std::vector<Window> Children(Window window);
    std::string Name(Window window);

    // Colours as 0x00RRGGBB.
    using Picture = std::vector<std::uint32_t>;
    Picture Pixels(Window window, int x, int y, int width, int height);
    std::uint32_t Pixel(Window window, int x, int y) { return Pixels(window, x, y, 1, 1)[0]; }

    // Gives the keyboard focus to the root window, away from every application window.
    void FocusRoot();
    Window Focus();

    // The program's edit box, a child of its main window; 0 when there is none.
    Window EditBox(Window window);
    // Waits until the program that owns editBox has handled every event the server sent it
    // before this call: the box is cleared, and its sunken edge painted again only once the
    // program has handled that exposure, which comes after all earlier events.
    bool WaitForEventsHandled(Window editBox, std::chrono::seconds timeout = std::chrono::seconds(120));

private:
    Display* display_;
};

// Polls condition until it holds or timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));
