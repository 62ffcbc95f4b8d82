// The pixels of an ellipse inscribed in a box, as two disjoint sets: outline and interior.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct EllipsePixels {
    std::vector<XPoint> outline;
    std::vector<XRectangle> interior;  // one run of pixels a row
};

// The ellipse inscribed in a box of width × height pixels whose top left pixel is (0, 0).
const EllipsePixels& EllipseShape(int width, int height);
