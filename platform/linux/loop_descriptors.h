// What an event loop on Linux waits on besides its display connection: the ending signals' pipe,
// the watched input descriptors (kernel mice), read in bounded batches, and the files whose
// queue waits to be written. One ppoll covers them all.
#pragma once

#include "ending_signals.h"
#include "loop_schedule.h"

#include <poll.h>

#include <functional>
#include <optional>
#include <vector>

// Whether bytes have come on fd that have not been read yet.
bool Unread(int fd);

class LoopDescriptors {
public:
    // Calls ready whenever fd is readable, and again without waiting while ready says that more
    // is left; ready reads one bounded batch and returns whether more is left.
    void Watch(int fd, std::function<bool()> ready) { watches_.push_back({fd, std::move(ready)}); }

    // Gives one batch to each watched descriptor that is due, or to every one when none is (after
    // a stream's gathering, when the wait did not look at them). What a batch throws goes to
    // failed, and the others are read all the same. Returns whether a batch left more.
    bool ReadWatched(const std::function<void()>& failed);
    // One batch to each, due or not: for a loop that is asked to handle what has come.
    void ReadEveryWatched();

    struct Woken {
        short connection = 0;  // the connection's ready events
        bool watched = false;  // a watched descriptor became readable
    };
    // Waits until one of them is ready, or until `until` (nothing: no deadline), and marks what it
    // found. Input (the connection's and the watched descriptors') ends the wait only with
    // forInput; the connection also asks for connectionEvents. Queued files are written as they
    // take more.
    Woken Wait(int connection, short connectionEvents, const EndingSignals& signals, bool forInput,
               std::optional<LoopSchedule::Clock::time_point> until);

private:
    struct Watched {
        int fd;
        std::function<bool()> ready;
        bool due = false;  // readable at the last wait, or the last batch left more
    };
    std::vector<Watched> watches_;
    std::vector<pollfd> waitFds_;  // kept between waits, so that a wait allocates nothing
};
