// A private Wayland compositor for a test run: sway on its headless backend, with no input
// devices and no XWayland, in a runtime directory of its own, stopped at the end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A picture taken from the compositor's output, 8 bits per channel, rows top to bottom.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

    std::uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};

class HeadlessSway {
public:
    // The one output's size, set by the configuration. Windows have no border: one window alone
    // fills the output with its client area.
    static constexpr int kOutputWidth = 1280;
    static constexpr int kOutputHeight = 1024;

    // Starts sway and returns once it takes Wayland clients and IPC commands; throws
    // std::runtime_error when it cannot. sway refuses to run as root, so it runs as the user
    // nobody; root's clients connect to it all the same.
    HeadlessSway();
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // What a client needs in its environment to connect.
    const std::string& RuntimeDirectory() const { return runtimeDirectory_; }
    const std::string& WaylandDisplay() const { return waylandDisplay_; }
    // The socket's full path, which wl_display_connect takes as it is.
    std::string SocketPath() const { return runtimeDirectory_ + "/" + waylandDisplay_; }

    // The compositor's process id.
    pid_t Pid() const { return pid_; }
    // Runs one sway command through swaymsg; true when sway says it succeeded.
    bool Command(const std::string& command) const;
    // What swaymsg prints for a query (-t type), such as "get_seats" or "get_tree".
    std::string Query(const std::string& type) const;
    // Whether seat0's keyboard focus is on the window whose title matches title, a regular
    // expression: sway has sent that window the keyboard's enter by then.
    bool Focused(const std::string& title) const;
    // The whole output as grim takes it, with the pointers' images drawn on it when asked.
    Screenshot TakeScreenshot(bool withPointers = false) const;
    // Stops the compositor now, as a crash of the session would.
    void Kill();

private:
    // Runs a command with this compositor's environment and returns its standard output; throws
    // when it fails.
    std::string Run(const std::vector<std::string>& words) const;

    pid_t pid_ = -1;
    std::string runtimeDirectory_;
    std::string waylandDisplay_;
    std::string swaySocket_;
};
