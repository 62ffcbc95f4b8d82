// Straight lines as packets of a few pixels each.
#include "figure_pen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStep = 4;  // pixels a packet, at most

}  // namespace

FigurePen::FigurePen(std::function<void(int, int)> move, int x, int y) : move_(std::move(move)), x_(x), y_(y) {}

void FigurePen::LineTo(double x, double y) {
    const double fromX = x_, fromY = y_;
    // The longer axis sets the packet count, so neither axis moves more than kStep a packet. For
    // example, (120, 120) to (10, 120) takes ceil(110 / 4) = 28 packets, and a zero-length line
    // still takes one.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(x - fromX), std::abs(y - fromY)) / kStep)));
    for (int step = 1; step <= steps; ++step) {
        int nextX = static_cast<int>(std::lround(fromX + (x - fromX) * step / steps));
        int nextY = static_cast<int>(std::lround(fromY + (y - fromY) * step / steps));
        // Each point is rounded from the line's start, so rounding never accumulates; a step that
        // rounds to where the track stands sends nothing.
        if (nextX == x_ && nextY == y_) continue;
        move_(nextX - x_, nextY - y_);
        x_ = nextX, y_ = nextY;
    }
}
