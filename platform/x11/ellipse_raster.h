// The pixels of an ellipse inscribed in a box, as two disjoint sets: outline and interior.
#pragma once

#include <xcb/xproto.h>

#include <vector>

struct EllipsePixels {
    std::vector<xcb_point_t> outline;
    std::vector<xcb_rectangle_t> interior;  // one run of pixels a row
};

// The ellipse inscribed in a box of width × height pixels whose top left pixel is (0, 0).
EllipsePixels EllipseShape(int width, int height);
