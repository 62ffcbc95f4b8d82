// Paces a window's repaints: what changed is painted when the message queue runs dry, as the
// system paints every invalid window, but at most once every 16 ms; a change within 16 ms of the
// last paint waits for a timer set to the end of them. A stream of changes costs about 60 paints
// a second, and the last change is always painted.
#pragma once

#include "win32.h"

#include <chrono>
#include <functional>

class PaintPacer {
public:
    // `invalidate` marks what changed as invalid on `window`.
    PaintPacer(HWND window, std::function<void()> invalidate) : window_(window), invalidate_(std::move(invalidate)) {}
    PaintPacer(const PaintPacer&) = delete;
    PaintPacer& operator=(const PaintPacer&) = delete;

    // Something the window shows has changed.
    void Changed();
    // Handles the window's WM_TIMER if it is the pacer's; true when it was.
    bool Timer(WPARAM id);
    // At WM_PAINT, before BeginPaint: what changed since it was last marked invalid is marked
    // now, so that this paint covers it.
    void Painting();

private:
    void Invalidate();

    HWND window_;
    std::function<void()> invalidate_;
    std::chrono::steady_clock::time_point lastPaint_{};
    bool changed_ = false;  // changed since it was last marked invalid
    bool invalid_ = false;  // marked invalid and not painted yet
    bool timing_ = false;   // the timer runs
};
