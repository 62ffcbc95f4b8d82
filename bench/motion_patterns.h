// The relative motions the benchmark's mice send: one per mouse and round.
#pragma once

struct Motion {
    int dx, dy;
};
using MotionPattern = Motion (*)(int mouse, long round);

// Runs one way on each axis of 1 to 5 pixels across and 1 to 4 up or down, long enough to cross
// the window, so that the tracks roam all over it and clamp at its edges now and then.
inline Motion Roam(int mouse, long round) {
    return {static_cast<int>((1 + (round + mouse) % 5) * (round / (185 + 37 * mouse) % 2 ? -1 : 1)),
            static_cast<int>((1 + (3 * round + mouse) % 4) * (round / (130 + 23 * mouse) % 2 ? 1 : -1))};
}

// Three pixels right and two down, then back: the track stays where it starts.
inline Motion Jiggle(int, long round) { return round % 2 ? Motion{-3, -2} : Motion{3, 2}; }
