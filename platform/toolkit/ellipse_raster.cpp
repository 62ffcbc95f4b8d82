// Rasterising ellipses so that the outline and the interior never share a pixel: each can
// then be exclusive-or'ed once, and drawing the same figure twice restores every pixel.
#include "ellipse_raster.h"

#include <cmath>

namespace {

// The run of columns [first, last] of row `row` inside the ellipse of size width × height,
// measured at pixel centres; first > last when the row is empty.
std::pair<int, int> Run(int width, int height, int row) {
    double a = width / 2.0, b = height / 2.0;
    double dy = (row + 0.5 - b) / b;
    double left = 1 - dy * dy;
    if (left < 0) return {1, 0};
    double half = a * std::sqrt(left);
    int first = static_cast<int>(std::ceil(a - half - 0.5));
    int last = static_cast<int>(std::floor(a + half - 0.5));
    return {first, last};
}

}  // namespace

EllipsePixels EllipseShape(int width, int height) {
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < height; ++row) runs.push_back(Run(width, height, row));
    auto inside = [&](int x, int y) { return y >= 0 && y < height && x >= runs[y].first && x <= runs[y].second; };
    EllipsePixels pixels;
    for (int y = 0; y < height; ++y) {
        int runStart = -1;
        for (int x = runs[y].first; x <= runs[y].second + 1; ++x) {
            bool interior = x <= runs[y].second && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1);
            if (x <= runs[y].second && !interior) pixels.outline.push_back({x, y});
            if (interior && runStart < 0) runStart = x;
            if (!interior && runStart >= 0) {
                pixels.interior.push_back({runStart, y, x - runStart});
                runStart = -1;
            }
        }
    }
    return pixels;
}
