// KDE's compositor for a test run: kwin_wayland nested in an Xvfb of its own, its one output a
// window that fills the X screen, with no XWayland, in a D-Bus session and a runtime directory of
// its own, stopped at the end. KWin offers no virtual input devices and no picture of its own:
// the X server's pointer is its seat's pointer (and its keyboard its seat's), and the X screen's
// pixels are its output's.
#pragma once

#include "program_process.h"
#include "x_client.h"
#include "xvfb.h"

#include <sys/types.h>

#include <string>

class NestedKwin {
public:
    // The output's size, the X screen's.
    static constexpr int kWidth = 1280, kHeight = 1024;

    // Starts KWin with its output at a scale (such as "1.5") and returns once it takes Wayland
    // clients; throws std::runtime_error when it cannot.
    explicit NestedKwin(const std::string& scale = "1");
    ~NestedKwin();
    NestedKwin(const NestedKwin&) = delete;
    NestedKwin& operator=(const NestedKwin&) = delete;

    std::string SocketPath() const { return runtime_.File(kSocket); }
    // The output's pixels, row by row, as 0xRRGGBB.
    XClient::Picture Picture() { return x_.Pixels(DefaultRootWindow(x_.display()), 0, 0, kWidth, kHeight); }
    // A left click at a point of the output.
    void Click(int x, int y);

private:
    static constexpr const char* kSocket = "mistrel-kwin";
    void Stop();

    Xvfb xvfb_;
    XClient x_{xvfb_.Display()};
    TempDirectory runtime_;
    pid_t pid_ = -1;  // dbus-run-session's, the leader of a process group with the bus and KWin
};
