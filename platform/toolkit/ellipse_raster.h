// The pixels of an ellipse inscribed in a box, as two disjoint sets: outline and interior. The
// drivers that draw pixels themselves or through the X server share them, so that a figure is
// the same pixels on every Linux display.
#pragma once

#include <vector>

struct EllipsePixels {
    struct Point {
        int x, y;
    };
    struct Run {
        int x, y, width;
    };
    std::vector<Point> outline;
    std::vector<Run> interior;  // one run of pixels a row
};

// The ellipse inscribed in a box of width × height pixels whose top left pixel is (0, 0).
EllipsePixels EllipseShape(int width, int height);
