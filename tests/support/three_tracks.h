// The three tracks the first three mice draw when they move (60, 0), (0, 60) and (0, 100) from
// their starts, as tests of every driver check them: a pixel of each trail in its colour, and its
// marker's interior, exclusive-or'ed over the form's background, at its end.
#pragma once

#include <cstdint>

struct TrackDrawn {
    int x, y;  // a pixel of the trail
    std::uint32_t color;
    int endX, endY;
    // The pixel inside the marker that stands at the trail's end.
    int MarkerX() const { return endX + 2; }
    int MarkerY() const { return endY - 1; }
};

inline constexpr TrackDrawn kThreeTracks[] = {{150, 120, 0x0000FF, 180, 120}, {150, 180, 0x008000, 150, 210}, {100, 160, 0xFF0000, 100, 200}};
inline constexpr std::uint32_t kMarkerInterior = 0xD4D0C8 ^ 0xFFFFFF;
