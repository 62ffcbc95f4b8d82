// What the event loop does next, decided from what it has found and the time. The rules:
// - Paint when nothing is queued and at least one frame (16 ms) has passed since the last paint,
//   and never let the picture fall more than a frame behind. Paint at once when the compositor
//   has just taken the last picture with changes waiting (a Wayland frame callback): a picture
//   that waited for the compositor does not wait for the next frame too.
// - Flush the drawing when everything sent has been read, and at least once a frame during a
//   backlog.
// - During a stream (input found twice within 2 ms), read once a millisecond: a wake-up costs the
//   same and then serves several packets. A single packet after a quiet moment is read at once.
// - Xlib's error round trip at most once a second.
// - The log's idle flush when what it holds falls due.
// - What a wait finds is read first; a batch of the watched descriptors that left more is read
//   again without waiting, once the connection, the flush and the paint that are due have had
//   their turn.
// - Otherwise wait, until the first deadline, for the descriptors to have something.
// Pure code: the loop passes the clock's time in and reports what it did.
#pragma once

#include <chrono>
#include <optional>

class LoopSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFrame{16};
    static constexpr std::chrono::microseconds kStreamGap{2000};
    static constexpr std::chrono::microseconds kGather{1000};
    static constexpr std::chrono::seconds kErrorDelay{1};

    // What the loop finds, with nothing left queued (everything read has been handled).
    struct Facts {
        bool unread = false;    // the server has sent more than was read: a backlog
        bool unsent = false;    // drawing requests not yet flushed
        bool changed = false;   // labels or controls to paint
        bool paintDue = false;  // the compositor took the last picture with changes waiting
        bool unsynced = false;  // Xlib requests since its last round trip
        bool probeOut = false;  // the error probe has been sent and is not answered
        bool probeAnswered = false;
        std::optional<Clock::time_point> logDue;
    };

    enum class Action { ReadConnection, ReadWatched, FlushDrawing, Paint, ProbeErrors, FlushLog, Wait };
    struct Step {
        Action action;
        // For Wait: until when (nothing: no deadline), and whether input ends it too (not while
        // a stream's packets gather).
        std::optional<Clock::time_point> until = {};
        bool forInput = true;
    };

    Step Next(const Facts& facts, Clock::time_point now);

    // What the loop did.
    void Woke(bool connectionReadable, bool watchedReadable, Clock::time_point now);
    void ReadConnection(bool found, Clock::time_point now);
    void ReadWatched(bool found, bool more, Clock::time_point now);
    void Flushed(Clock::time_point now) { lastFlush_ = now; }
    void Painted(Clock::time_point now) { lastPaint_ = now; }
    void Probed(Clock::time_point now) { lastProbe_ = now; }

    // When a paint may come after the last one: the rule the Windows driver paces its paints by.
    static Clock::time_point NextPaint(Clock::time_point lastPaint) { return lastPaint + kFrame; }

private:
    void Found(Clock::time_point now);

    bool connectionToRead_ = false, watchedToRead_ = false;
    bool readThisRound_ = false;  // since the last wait
    bool afterWait_ = false;      // what the last wait found is still to be read
    bool streaming_ = false;
    std::optional<Clock::time_point> foundThisRound_, foundLastRound_;  // the first read that found input, per round
    Clock::time_point lastPaint_{}, lastFlush_{}, lastProbe_{};
};
