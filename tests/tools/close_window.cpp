// Waits for a top-level window with the given name and asks it to close, as a window manager's
// close box does (WM_DELETE_WINDOW), for scripts that run the program as a user would.
// Usage: close_window DISPLAY WINDOW-NAME SECONDS; exit status 0 when the window was found.
#include "x_client.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: close_window DISPLAY WINDOW-NAME SECONDS\n");
        return 2;
    }
    XClient client(argv[1]);
    // The program may first be built: looked for five times a second, not as tests look.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[3]));
    std::optional<Window> window;
    while (!(window = client.WaitForWindow(argv[2], std::chrono::seconds(0))) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!window) {
        std::fprintf(stderr, "close_window: no window \"%s\" within %s s\n", argv[2], argv[3]);
        return 1;
    }
    client.RequestClose(*window);
    return 0;
}
