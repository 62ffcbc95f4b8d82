// The event loop's schedule: the rules at the top of loop_schedule.h, in the order they apply.
#include "loop_schedule.h"

LoopSchedule::Step LoopSchedule::Next(const Facts& facts, Clock::time_point now) {
    // What the wait found is read first, so that nothing known to be there is left out of a paint.
    if (afterWait_) {
        if (connectionToRead_) return {Action::ReadConnection};
        if (watchedToRead_) return {Action::ReadWatched};
        afterWait_ = false;
    }
    if (facts.unsent && (!facts.unread || now >= lastFlush_ + kFrame)) return {Action::FlushDrawing};
    if (facts.paintDue || (facts.changed && now >= NextPaint(lastPaint_))) return {Action::Paint};
    if (facts.probeOut ? facts.probeAnswered : facts.unsynced && now >= lastProbe_ + kErrorDelay) return {Action::ProbeErrors};
    if (facts.logDue && *facts.logDue <= now) return {Action::FlushLog};
    if (connectionToRead_) return {Action::ReadConnection};
    if (watchedToRead_) return {Action::ReadWatched};

    // A round of reads is over: input found makes or keeps a stream, none ends it.
    if (readThisRound_) {
        streaming_ = foundThisRound_ && foundLastRound_ && *foundThisRound_ - *foundLastRound_ <= kStreamGap;
        if (foundThisRound_) foundLastRound_ = foundThisRound_;
        foundThisRound_.reset();
        readThisRound_ = false;
    }

    // A backlog is not waited for: the wait only says what else is ready.
    if (facts.unread) return {Action::Wait, now};
    std::optional<Clock::time_point> until;
    auto atLatest = [&](Clock::time_point time) {
        if (!until || time < *until) until = time;
    };
    if (facts.changed) atLatest(NextPaint(lastPaint_));
    if (facts.unsynced && !facts.probeOut) atLatest(lastProbe_ + kErrorDelay);
    if (facts.logDue) atLatest(*facts.logDue);
    if (streaming_) atLatest(*foundLastRound_ + kGather);
    return {Action::Wait, until, !streaming_};
}

void LoopSchedule::Woke(bool connectionReadable, bool watchedReadable, Clock::time_point now) {
    // A stream's gathering is over: everything is read, whatever the wait saw.
    const bool gathered = streaming_ && now >= *foundLastRound_ + kGather;
    afterWait_ = true;
    connectionToRead_ = connectionToRead_ || connectionReadable || gathered;
    watchedToRead_ = watchedToRead_ || watchedReadable || gathered;
}

void LoopSchedule::ReadConnection(bool found, Clock::time_point now) {
    connectionToRead_ = false;
    readThisRound_ = true;
    if (found) Found(now);
}

void LoopSchedule::ReadWatched(bool found, bool more, Clock::time_point now) {
    watchedToRead_ = more;
    readThisRound_ = true;
    // A batch that left more is read again after the flush and paint that are due.
    afterWait_ = false;
    // The connection gets its turn before the next batch.
    if (more) connectionToRead_ = true;
    if (found) Found(now);
}

void LoopSchedule::Found(Clock::time_point now) {
    if (!foundThisRound_) foundThisRound_ = now;
}
