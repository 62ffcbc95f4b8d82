// The pixels of a thin line that leaves out its end pixel, as the X server draws one: shared by
// the drivers that draw pixels themselves or as blocks of a scale, so that a line is the same
// pixels on every Linux display.
#pragma once

#include <cstdlib>

// Calls put(x, y) for each pixel from (x0, y0) towards (x1, y1), the end pixel left out.
// Bresenham's steps along the major axis, the minor coordinate stepping once the error reaches
// zero. Where the true line passes exactly half-way between two pixels, the X server steps in
// every direction, and so does this.
template <class Put>
void ForEachLinePixel(int x0, int y0, int x1, int y1, Put&& put) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int stepX = x1 < x0 ? -1 : 1, stepY = y1 < y0 ? -1 : 1;
    const bool xMajor = dx > dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int error = 2 * minor - major;
    int x = x0, y = y0;
    for (int step = 0; step < major; ++step) {
        put(x, y);
        if (error >= 0) {
            (xMajor ? y : x) += xMajor ? stepY : stepX;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? stepX : stepY;
    }
}
