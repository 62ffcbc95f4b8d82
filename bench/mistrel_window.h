// Mistrel's main window seen from the benchmark's own X client: found by its name once it has
// the focus, asked whether the program has caught up with what was sent, closed.
#pragma once

#include "x_client.h"

#include <chrono>
#include <functional>
#include <string>

class MistrelWindow {
public:
    // Waits for the window to show and take the focus while running() holds; throws
    // std::runtime_error when it does not.
    MistrelWindow(const std::string& display, const std::function<bool()>& running);

    XClient& Client() { return client_; }
    Window Id() const { return window_; }
    // Whether the program handles, within timeout, an exposure of its edit box sent after
    // everything the server has taken so far: then it has handled all of that too. Looks every
    // pollEvery, and calls between (when given) before each look.
    bool CaughtUp(std::chrono::microseconds pollEvery, const std::function<void()>& between = {},
                  std::chrono::seconds timeout = std::chrono::seconds(120));
    // Asks the window to close, as a window manager's close box does.
    void Close() { client_.RequestClose(window_); }

private:
    XClient client_;
    Window window_ = 0;
    Window edit_ = 0;
};
