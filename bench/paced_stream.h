// Mice sending at a live pace from a process of their own: each mouse at the same rate, their
// packets spread evenly in turn, as mice that keep no step with each other; every packet at its
// own absolute deadline from the start, so that a late one does not delay the ones after it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>

#include "motion_patterns.h"

// The mice a stream moves, opened in the pacing process on a connection of their own.
class StreamMice {
public:
    virtual ~StreamMice() = default;
    virtual int Count() const = 0;
    // One mouse's motion, sent at the latest by the next Flush.
    virtual void Move(int mouse, Motion motion) = 0;
    virtual void Flush() = 0;
    // Returns once the server has taken everything sent.
    virtual void Sync() = 0;
};
// Opens the mice; throws std::runtime_error when it cannot.
using OpenStreamMice = std::function<std::unique_ptr<StreamMice>()>;

class PacedStream {
public:
    struct Result {
        long packets = 0;
        double seconds = 0;  // from the first tick until the server had taken the last
        long late = 0;       // packets sent later than the next one's deadline
        double Rate() const { return seconds > 0 ? static_cast<double>(packets) / seconds : 0; }
    };

    // Starts sending from the mice open makes in the pacing process, hz packets a second from
    // each (0: as fast as the server takes them), packets packets in all or until Stop().
    PacedStream(const OpenStreamMice& open, double hz, long packets, MotionPattern pattern);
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
