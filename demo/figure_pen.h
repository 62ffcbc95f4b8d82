// Leads one mouse so that the program's track of it draws straight lines: it knows where the
// track stands and sends the relative motion that takes it to each next point.
#pragma once

#include <functional>

class FigurePen {
public:
    // move sends one relative motion of the mouse; (x, y) is where its track starts.
    FigurePen(std::function<void(int dx, int dy)> move, int x, int y);

    // Moves the track in a straight line to (x, y), a few pixels a packet.
    void LineTo(double x, double y);

private:
    std::function<void(int, int)> move_;
    int x_, y_;
};
