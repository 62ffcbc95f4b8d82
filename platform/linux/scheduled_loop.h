// The event loop both Linux drivers run: it handles what has been read, asks the loop's schedule
// what to do next (loop_schedule.h has the rules) and does it. Each driver says how it does each
// step with its display server.
#pragma once

#include "loop_schedule.h"

#include <functional>

class ScheduledLoop {
public:
    virtual ~ScheduledLoop() = default;

protected:
    using TimePoint = LoopSchedule::Clock::time_point;

    // Delivers messages until done says so.
    void RunUntil(const std::function<bool()>& done);

    LoopSchedule schedule_;

private:
    // Handles the ending signals and the events already read while done does not say to stop,
    // asking it between events, or before a dispatch that handles them all at once.
    virtual void HandleQueued(const std::function<bool()>& done) = 0;
    // What the loop finds now, with nothing left queued.
    virtual LoopSchedule::Facts Facts() = 0;
    virtual void ReadConnection(TimePoint now) = 0;
    virtual void ReadWatched(TimePoint now) = 0;
    virtual void FlushDrawing(TimePoint now) = 0;
    virtual void Paint(TimePoint now) = 0;
    virtual void ProbeErrors(TimePoint now) = 0;
    // The one wait over every descriptor; marks what it found ready.
    virtual void Wait(const LoopSchedule::Step& step) = 0;
    // Sends what is left to send when the loop ends.
    virtual void FlushAtEnd() = 0;
};
