// The pacing process: clock_nanosleep to each packet's absolute deadline, then its motion.
#include "paced_stream.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

namespace {

volatile sig_atomic_t stopRequested = 0;

long Nanoseconds(const timespec& time) { return time.tv_sec * 1'000'000'000L + time.tv_nsec; }

timespec Time(long nanoseconds) { return {nanoseconds / 1'000'000'000L, nanoseconds % 1'000'000'000L}; }

long Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds(now);
}

PacedStream::Result Send(StreamMice& mice, double hz, long packets, MotionPattern pattern) {
    PacedStream::Result result;
    const long count = mice.Count();
    const long period = hz > 0 ? static_cast<long>(1e9 / (hz * static_cast<double>(count))) : 0, start = Now();
    for (long packet = 0; packet < packets && !stopRequested; ++packet) {
        const long deadline = start + packet * period;
        const timespec wake = Time(deadline);
        // A signal wakes the sleep early; the stop is seen at the loop's test.
        if (period && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) continue;
        if (period && Now() > deadline + period) ++result.late;
        const int mouse = static_cast<int>(packet % count);
        mice.Move(mouse, pattern(mouse, packet / count));
        // Paced, each packet goes at once; unpaced, a buffer at a time.
        if (period) mice.Flush();
        ++result.packets;
    }
    mice.Sync();
    result.seconds = static_cast<double>(Now() - start) * 1e-9;
    return result;
}

}  // namespace

PacedStream::PacedStream(const OpenStreamMice& open, double hz, long packets, MotionPattern pattern) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeFds[0]);
        struct sigaction action{};
        action.sa_handler = [](int) { stopRequested = 1; };
        sigaction(SIGTERM, &action, nullptr);
        Result result;
        try {
            result = Send(*open(), hz, packets, pattern);
        } catch (const std::runtime_error&) {
            // Nothing sent: the parent sees a result of no packets.
        }
        [[maybe_unused]] auto written = write(pipeFds[1], &result, sizeof result);
        // The parent's objects (its X server above all) belong to the parent: no destructors here.
        _exit(0);
    }
    close(pipeFds[1]);
    results_ = pipeFds[0];
}

PacedStream::~PacedStream() {
    if (pid_ > 0) Stop();
}

PacedStream::Result PacedStream::Finish() {
    Result result;
    if (pid_ <= 0) return result;
    if (read(results_, &result, sizeof result) != sizeof result) result = {};
    close(results_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return result;
}

PacedStream::Result PacedStream::Stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return Finish();
}
