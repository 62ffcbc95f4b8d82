// What a test reads from a window of its own process: its client area's pixels, and how often it
// is painted.
#pragma once

#include "win32.h"

#include <vector>

// A window's client area as it shows now, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Picture ClientPicture(HWND window);

// Counts a window's paints while it lives, standing in for its window procedure. One at a time.
class PaintCounter {
public:
    explicit PaintCounter(HWND window);
    ~PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int Paints() const { return paints_; }

private:
    static LRESULT CALLBACK Counting(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static inline WNDPROC original_ = nullptr;
    static inline int paints_ = 0;
    HWND window_;
};
