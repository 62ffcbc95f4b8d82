// Finding Mistrel's window and its edit box; the edit box's repaint as a sign of progress.
#include "mistrel_window.h"

#include <stdexcept>
#include <thread>

namespace {

constexpr std::uint32_t kBackground = 0xD4D0C8;  // the button face, which clearing leaves
constexpr int kEditWidth = 121, kEditHeight = 21;

}  // namespace

MistrelWindow::MistrelWindow(const std::string& display, const std::function<bool()>& running) : client_(display) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::optional<Window> found;
    while (!found && running() && std::chrono::steady_clock::now() < deadline)
        found = client_.WaitForFocusedWindow("Corvane", std::chrono::seconds(1));
    if (!found)
        throw std::runtime_error(running() ? "Mistrel's window did not show with the focus within 60 s" : "Mistrel ended before its window opened");
    window_ = *found;
    for (Window child : client_.Children(window_)) {
        auto geometry = client_.GetGeometry(child);
        if (geometry.width == kEditWidth && geometry.height == kEditHeight) edit_ = child;
    }
    if (!edit_) throw std::runtime_error("Mistrel's window has no edit box");
}

bool MistrelWindow::CaughtUp(std::chrono::microseconds pollEvery, const std::function<void()>& between, std::chrono::seconds timeout) {
    // Clearing leaves the background and sends an exposure, which the program answers by
    // painting the box's sunken edge again, after every event it got before.
    XClearArea(client_.display(), edit_, 0, 0, 0, 0, True);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client_.Pixel(edit_, 0, 0) == kBackground) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollEvery);
        if (between) between();
    }
    return true;
}
