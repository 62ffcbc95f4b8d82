// Mice sending at a live pace from a process of their own: every tick, one relative motion from
// each mouse, the ticks at absolute deadlines from the start so that a late tick does not delay
// the ones after it.
#pragma once

#include "motion_patterns.h"

#include <string>
#include <sys/types.h>
#include <vector>

class PacedStream {
public:
    struct Result {
        long packets = 0;
        double seconds = 0;  // from the first tick until the server had taken the last
        long lateTicks = 0;  // ticks sent more than one tick after their deadline
        double Rate() const { return seconds > 0 ? static_cast<double>(packets) / seconds : 0; }
    };

    // Starts sending from the mice with these X device ids (opened from a connection of the
    // process's own), hz ticks a second, for ticks ticks or until Stop().
    PacedStream(const std::string& display, const std::vector<int>& deviceIds, double hz, long ticks, MotionPattern pattern);
    ~PacedStream();
    PacedStream(const PacedStream&) = delete;
    PacedStream& operator=(const PacedStream&) = delete;

    // Waits until every tick has been sent.
    Result Finish();
    // Stops after the tick being sent.
    Result Stop();

private:
    pid_t pid_ = -1;
    int results_ = -1;
};
