// The event loop's schedule driven through the cases that matter, with a clock of the test's
// own: a model loop does what the schedule says to packets that arrive on the connection at
// given times, taking a little time for each packet, and records when each thing was done. Its
// pictures are shown at each paint, as on X11, or, as on Wayland, only once the compositor's
// frame callback for the last one shown has come.
#include <gtest/gtest.h>

#include "loop_schedule.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = LoopSchedule::Clock;
using Action = LoopSchedule::Action;

const Clock::time_point kStart = Clock::time_point{} + 100s;

class ModelLoop {
public:
    static constexpr std::size_t kPacketsPerRead = 40;  // what one buffer of the connection holds
    static constexpr auto kHandling = 2us;              // a packet's handling
    static constexpr auto kProbeReply = 100us;          // the server's answer to the error probe

    std::deque<Clock::time_point> arrivals;  // of the packets not yet read
    bool unsynced = false;
    std::optional<Clock::time_point> logDue;
    // How long after a picture is shown its frame callback comes; none: no callbacks (X11).
    std::optional<Clock::duration> frameCallback;

    Clock::time_point now = kStart;
    struct Packet {
        Clock::time_point arrived, read;
    };
    std::vector<Packet> packets;
    std::vector<Clock::time_point> reads, flushes, paints, presents, probes, logFlushes;

    void Run(Clock::time_point end) {
        while (now < end) {
            const LoopSchedule::Facts facts{.unread = backlog_,
                                            .unsent = unsent_,
                                            .changed = changed_ || (unpresented_ && !callbackAt_),
                                            .paintDue = paintDue_,
                                            .unsynced = unsynced,
                                            .probeOut = probeSent_.has_value(),
                                            .probeAnswered = answered_,
                                            .logDue = logDue};
            const auto step = schedule_.Next(facts, now);
            switch (step.action) {
                case Action::ReadConnection: Read(); break;
                case Action::ReadWatched: schedule_.ReadWatched(false, false, now); break;
                case Action::FlushDrawing:
                    flushes.push_back(now);
                    unsent_ = false;
                    schedule_.Flushed(now);
                    break;
                case Action::Paint:
                    Paint();
                    break;
                case Action::ProbeErrors:
                    if (!probeSent_) {
                        probeSent_ = now;
                        break;
                    }
                    probes.push_back(now);
                    probeSent_.reset();
                    answered_ = unsynced = false;
                    schedule_.Probed(now);
                    break;
                case Action::FlushLog:
                    logFlushes.push_back(now);
                    logDue.reset();
                    break;
                case Action::Wait: {
                    auto until = step.until.value_or(end);
                    if (step.forInput && NextInput()) until = std::min(until, std::max(now, *NextInput()));
                    now = std::max(now, std::min(until, end));
                    schedule_.Woke(step.forInput && NextInput() && *NextInput() <= now, false, now);
                    continue;
                }
            }
            now += 1us;
        }
    }

    // Packets every interval from `from` until `to`.
    void Stream(Clock::time_point from, Clock::time_point to, Clock::duration interval) {
        for (auto at = from; at < to; at += interval) arrivals.push_back(at);
    }

private:
    std::optional<Clock::time_point> NextInput() const {
        std::optional<Clock::time_point> next;
        if (!arrivals.empty()) next = arrivals.front();
        if (callbackAt_ && (!next || *callbackAt_ < *next)) next = callbackAt_;
        if (probeSent_ && !answered_ && (!next || *probeSent_ + kProbeReply < *next)) next = *probeSent_ + kProbeReply;
        return next;
    }

    void Read() {
        const auto readAt = now;
        std::size_t count = 0;
        while (count < kPacketsPerRead && !arrivals.empty() && arrivals.front() <= readAt) {
            packets.push_back({arrivals.front(), readAt});
            arrivals.pop_front();
            ++count;
        }
        if (probeSent_ && *probeSent_ + kProbeReply <= readAt) answered_ = true;
        // A packet's track is drawn at once: a change to show.
        if (count > 0) unsent_ = changed_ = unpresented_ = true;
        const bool callback = callbackAt_ && *callbackAt_ <= readAt;
        if (callback) {
            callbackAt_.reset();
            paintDue_ = unpresented_;
        }
        backlog_ = !arrivals.empty() && arrivals.front() <= readAt;
        schedule_.ReadConnection(count > 0 || callback, readAt);
        reads.push_back(readAt);
        now += count * kHandling;
    }

    // The labels are painted; the picture is shown unless it waits for a frame callback.
    void Paint() {
        paints.push_back(now);
        changed_ = unsent_ = paintDue_ = false;
        if (!callbackAt_) {
            presents.push_back(now);
            unpresented_ = false;
            if (frameCallback) callbackAt_ = now + *frameCallback;
        }
        unsynced = !frameCallback;  // painting on X11 is done with Xlib
        schedule_.Painted(now);
        schedule_.Flushed(now);
    }

    LoopSchedule schedule_;
    bool backlog_ = false, unsent_ = false, changed_ = false, answered_ = false;
    bool unpresented_ = false, paintDue_ = false;
    std::optional<Clock::time_point> callbackAt_;  // of the frame callback awaited
    std::optional<Clock::time_point> probeSent_;
};

// The longest time from a packet's arrival to the first of times at or after its reading.
Clock::duration LongestUntil(const ModelLoop& loop, const std::vector<Clock::time_point>& times) {
    Clock::duration longest{};
    for (const auto& packet : loop.packets) {
        auto after = std::lower_bound(times.begin(), times.end(), packet.read);
        longest = std::max(longest, after == times.end() ? Clock::duration::max() : *after - packet.arrived);
    }
    return longest;
}

Clock::duration LongestGap(const std::vector<Clock::time_point>& times) {
    Clock::duration longest{};
    for (std::size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    return longest;
}

struct Case {
    std::string name;
    std::function<void(ModelLoop&)> setUp;
    Clock::duration runFor;
    std::function<void(const ModelLoop&)> check;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    // Read, drawn and painted at once; a second packet 5 ms later is read and drawn at once, and
    // painted when a frame has passed since the first paint, although nothing more comes.
    {"IdlePackets",
     [](ModelLoop& loop) { loop.arrivals = {kStart + 50ms, kStart + 55ms}; },
     1s,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 2u);
         EXPECT_LE(LongestUntil(loop, loop.reads), 10us);
         EXPECT_LE(LongestUntil(loop, loop.flushes), 20us);
         ASSERT_EQ(loop.paints.size(), 2u) << "the second packet is not painted";
         EXPECT_LE(loop.paints[0] - (kStart + 50ms), 20us);
         EXPECT_EQ(loop.paints[1], loop.paints[0] + LoopSchedule::kFrame);
     }},
    // A packet that comes as a paint falls due is read first, and that paint shows it.
    {"PacketAsAPaintFallsDue",
     [](ModelLoop& loop) {
         loop.arrivals = {kStart + 50ms, kStart + 55ms};
         loop.Run(kStart + 60ms);
         ASSERT_EQ(loop.paints.size(), 1u);
         loop.arrivals.push_back(loop.paints[0] + LoopSchedule::kFrame);
     },
     1s,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 3u);
         ASSERT_EQ(loop.paints.size(), 2u);
         EXPECT_LE(loop.packets[2].read, loop.paints[1]) << "the packet waits a frame for its paint";
     }},
    // Every packet read within a millisecond and painted within a frame of that; about sixty paints
    // a second.
    {"StreamOf1000PacketsASecond",
     [](ModelLoop& loop) { loop.Stream(kStart, kStart + 1s, 1ms); },
     1s + 100ms,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 1000u);
         EXPECT_LE(LongestUntil(loop, loop.reads), 1ms + 20us);
         EXPECT_LE(LongestUntil(loop, loop.flushes), 1ms + 40us);
         EXPECT_LE(LongestUntil(loop, loop.paints), LoopSchedule::kFrame + 1ms + 40us);
         EXPECT_GE(loop.paints.size(), 55u);
         EXPECT_LE(loop.paints.size(), 65u);
     }},
    // Packets faster than a millisecond apart are gathered: a read a millisecond serves several.
    {"StreamOf4000PacketsASecond",
     [](ModelLoop& loop) { loop.Stream(kStart, kStart + 1s, 250us); },
     1s + 100ms,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 4000u);
         EXPECT_LE(loop.reads.size(), 1100u) << "the stream is read at every packet";
         EXPECT_LE(LongestUntil(loop, loop.reads), 1ms + 20us);
     }},
    // 20,000 packets waiting at once (40 ms of handling) are read without a wait; the drawing goes
    // out at least once a frame, in far fewer writes than reads, and the paints keep up.
    {"Backlog",
     [](ModelLoop& loop) { loop.arrivals.assign(20'000, kStart); },
     200ms,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 20'000u);
         EXPECT_LE(loop.packets.back().read - kStart, 45ms);
         ASSERT_FALSE(loop.flushes.empty());
         EXPECT_LE(loop.flushes.front() - kStart, LoopSchedule::kFrame + 200us) << "no flush during the backlog";
         EXPECT_LE(LongestGap(loop.flushes), LoopSchedule::kFrame + 200us);
         EXPECT_LT(loop.flushes.size() * 10, loop.reads.size());
         EXPECT_LE(LongestGap(loop.paints), LoopSchedule::kFrame + 200us);
     }},
    // 10,000 packets a second for 200 ms: a paint falls due while they keep coming, every frame.
    {"PaintDueWhilePacketsKeepComing",
     [](ModelLoop& loop) { loop.Stream(kStart, kStart + 200ms, 100us); },
     250ms,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.packets.size(), 2000u);
         EXPECT_GE(loop.paints.size(), 12u);
         EXPECT_LE(LongestGap(loop.paints), LoopSchedule::kFrame + 1ms + 40us);
         EXPECT_LE(LongestUntil(loop, loop.paints), LoopSchedule::kFrame + 1ms + 40us);
     }},
    // Xlib's round trip once a second during a stream, answered with the packets.
    {"ErrorProbeDueInAStream",
     [](ModelLoop& loop) { loop.Stream(kStart, kStart + 3500ms, 1ms); },
     3600ms,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.probes.size(), 4u);
         for (std::size_t i = 1; i < loop.probes.size(); ++i) {
             EXPECT_GE(loop.probes[i] - loop.probes[i - 1], LoopSchedule::kErrorDelay);
             EXPECT_LE(loop.probes[i] - loop.probes[i - 1], LoopSchedule::kErrorDelay + 2ms);
         }
     }},
    // A stream at 1,000 packets a second under a compositor whose frame callbacks come 17 ms
    // after a picture, just after the frame's paint, which finds the last picture not yet taken:
    // each picture is shown as its callback is read (within the stream's millisecond), not a
    // frame later.
    {"PaintedAtTheFrameCallback",
     [](ModelLoop& loop) {
         loop.frameCallback = 17ms;
         loop.Stream(kStart, kStart + 300ms, 1ms);
     },
     300ms,
     [](const ModelLoop& loop) {
         ASSERT_GE(loop.presents.size(), 2u);
         EXPECT_LE(LongestGap(loop.presents), 17ms + 1ms + 40us) << "a picture waits for a frame after its callback";
         EXPECT_GE(loop.presents.size(), 16u);
     }},
    // With no input at all, the log's held output is written when it falls due, and nothing else
    // happens meanwhile.
    {"IdleLogFlush",
     [](ModelLoop& loop) { loop.logDue = kStart + 1s; },
     2s,
     [](const ModelLoop& loop) {
         ASSERT_EQ(loop.logFlushes.size(), 1u) << "the log is not written when due";
         EXPECT_EQ(loop.logFlushes[0], kStart + 1s);
         EXPECT_TRUE(loop.reads.empty());
         EXPECT_TRUE(loop.paints.empty());
     }},
};

class LoopScheduleCase : public testing::TestWithParam<Case> {};

TEST_P(LoopScheduleCase, DoesWhatTheRulesSay) {
    ModelLoop loop;
    GetParam().setUp(loop);
    loop.Run(kStart + GetParam().runFor);
    GetParam().check(loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopScheduleCase, testing::ValuesIn(kCases), [](const auto& info) { return info.param.name; });

}  // namespace
