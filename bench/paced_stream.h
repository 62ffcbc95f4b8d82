// Mice sending at a live pace from a process of their own: each mouse at the same rate, their
// packets spread evenly in turn, as mice that keep no step with each other; every packet at its
// own absolute deadline from the start, so that a late one does not delay the ones after it.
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
        long late = 0;       // packets sent later than the next one's deadline
        double Rate() const { return seconds > 0 ? static_cast<double>(packets) / seconds : 0; }
    };

    // Starts sending from the mice with these X device ids (opened from a connection of the
    // process's own), hz packets a second from each (0: as fast as the server takes them),
    // packets packets in all or until Stop().
    PacedStream(const std::string& display, const std::vector<int>& deviceIds, double hz, long packets, MotionPattern pattern);
    ~PacedStream();
    PacedStream(const PacedStream&) = delete;
    PacedStream& operator=(const PacedStream&) = delete;

    // Waits until every packet has been sent.
    Result Finish();
    // Stops after the packet being sent.
    Result Stop();

private:
    pid_t pid_ = -1;
    int results_ = -1;
};
