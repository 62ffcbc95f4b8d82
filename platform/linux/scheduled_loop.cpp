// The loop's steps, in the order the schedule gives them.
#include "scheduled_loop.h"

#include "idle_flush.h"

void ScheduledLoop::RunUntil(const std::function<bool()>& done) {
    using Action = LoopSchedule::Action;
    while (!done()) {
        // What has been read is handled before each step, and done is asked again because handling
        // it may end the loop.
        HandleQueued(done);
        if (done()) break;
        const auto now = LoopSchedule::Clock::now();
        // One reading of the clock serves both the schedule's choice and the step, so both see the
        // same time.
        const auto step = schedule_.Next(Facts(), now);
        switch (step.action) {
            case Action::ReadConnection: ReadConnection(now); break;
            case Action::ReadWatched: ReadWatched(now); break;
            case Action::FlushDrawing: FlushDrawing(now); break;
            case Action::Paint: Paint(now); break;
            case Action::ProbeErrors: ProbeErrors(now); break;
            case Action::FlushLog: IdleFlush(now); break;
            case Action::Wait: Wait(step); break;
        }
    }
    // Runs once after done says to stop, whether the loop ended at its condition or at the break.
    FlushAtEnd();
}
