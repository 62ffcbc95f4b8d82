// The benchmark's kernel mice: mouse nodes made by umockdev, written to at a pace or as fast as
// they are read. Runs under umockdev-wrapper; a program started under the same preload with this
// testbed's directory in UMOCKDEV_DIR reads the mice.
//
// Usage: mistrel_kernel_mice MICE. Makes /dev/input/event1 to eventMICE; the first line out is
// the testbed's directory. Then, for each line "FRAMES HZ" in, it sends FRAMES frames from each
// mouse, HZ a second from each (0: as fast as they are read), and once every node has been read
// to the end answers "PACKETS SECONDS LATE" (late: sent after the next packet's deadline), or
// "stalled" when a node went unread for 10 s. A node never holds more than 4,095 unread bytes
// (56 frames of 72): a fuller mock node cuts an event in two.
#include "mock_input_devices.h"
#include "motion_patterns.h"

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr long kNodeBytes = 4095;  // what the mock's node holds
constexpr long kFrameBytes = 72;   // REL_X, REL_Y and SYN_REPORT: 3 events of 24 bytes
constexpr long kStallNanoseconds = 10'000'000'000;
constexpr long kNapNanoseconds = 50'000;  // while frames wait to be read

long Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

void SleepUntil(long nanoseconds) {
    const timespec wake = {nanoseconds / 1'000'000'000L, nanoseconds % 1'000'000'000L};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
}

// One mock mouse. Whatever its node holds unread was written since the node was last seen
// empty, so counting what was written since then keeps it under what the node holds.
class Mouse {
public:
    Mouse(MockInputDevices& devices, int number)
        : device_(devices.Add(number, {MockKind::Mouse, "Bench Mouse " + std::to_string(number)})) {}

    bool Empty() {
        if (device_.Unread()) return false;
        sinceEmpty_ = 0;
        return true;
    }
    // The frames the node takes now.
    long Room() {
        Empty();
        return (kNodeBytes - sinceEmpty_) / kFrameBytes;
    }
    void Send(Motion motion) {
        device_.Send({Event(EV_REL, REL_X, motion.dx), Event(EV_REL, REL_Y, motion.dy), Report()});
        sinceEmpty_ += kFrameBytes;
    }

private:
    MockInputDevice& device_;
    long sinceEmpty_ = 0;  // bytes written since the node was last seen empty
};

struct Result {
    long packets = 0, late = 0;
    double seconds = 0;
    bool stalled = false;
};

// Frames from each mouse in turn: frame f of mouse m is packet f * mice + m, due at start +
// packet * period (all at once with no period).
Result Send(std::vector<std::unique_ptr<Mouse>>& mice, long frames, double hz) {
    const long count = static_cast<long>(mice.size());
    const long period = hz > 0 ? static_cast<long>(1e9 / (hz * static_cast<double>(count))) : 0;
    const long start = Now();
    auto due = [&](long m, long now) {
        if (!period) return frames;
        const long last = (now - start) / period;
        return last < m ? 0 : std::min(frames, (last - m) / count + 1);
    };
    std::vector<long> sent(mice.size(), 0);
    Result result;
    long progress = start;  // the last write, or the last time nothing was left to be read
    for (;;) {
        const long now = Now();
        bool unread = false;                           // frames due or sent are still to be read
        long next = std::numeric_limits<long>::max();  // the next deadline
        for (long m = 0; m < count; ++m) {
            long& done = sent[m];
            const long dueNow = due(m, now);
            if (done < dueNow) {
                const long last = std::min(dueNow, done + mice[m]->Room());
                if (done < last) progress = now;
                for (; done < last; ++done) {
                    if (period && now > start + (done * count + m + 1) * period) ++result.late;
                    mice[m]->Send(Roam(static_cast<int>(m), done));
                }
            }
            if (done < dueNow || !mice[m]->Empty())
                unread = true;
            else if (done < frames)
                next = std::min(next, start + (done * count + m) * period);
        }
        if (!unread && next == std::numeric_limits<long>::max()) break;  // all sent and read
        if (!unread) progress = now;
        if (now - progress > kStallNanoseconds) {
            result.stalled = true;
            return result;
        }
        SleepUntil(unread ? now + kNapNanoseconds : next);
    }
    result.packets = frames * count;
    result.seconds = static_cast<double>(Now() - start) * 1e-9;
    return result;
}

bool FixtureFailed() { return testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: umockdev-wrapper mistrel_kernel_mice MICE\n");
        return 2;
    }
    // The answers go where standard output went; the fixture's complaints, printed on standard
    // output, go to standard error.
    std::FILE* answers = fdopen(dup(1), "w");
    dup2(2, 1);
    MockInputDevices devices;
    std::vector<std::unique_ptr<Mouse>> mice;
    for (int m = 0; m < std::atoi(argv[1]); ++m) mice.push_back(std::make_unique<Mouse>(devices, m + 1));
    if (FixtureFailed()) return 1;
    std::fprintf(answers, "%s\n", std::getenv("UMOCKDEV_DIR"));
    std::fflush(answers);

    long frames = 0;
    double hz = 0;
    while (std::scanf("%ld %lf", &frames, &hz) == 2) {
        const Result result = Send(mice, frames, hz);
        if (FixtureFailed()) return 1;
        if (result.stalled)
            std::fprintf(answers, "stalled\n");
        else
            std::fprintf(answers, "%ld %.6f %ld\n", result.packets, result.seconds, result.late);
        std::fflush(answers);
    }
    return 0;
}
