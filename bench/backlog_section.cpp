// Backlog: Mistrel is stopped (SIGSTOP) while 300,000 packets are injected, then let go
// (SIGCONT) until it has caught up. Its resident memory before, at the peak and after, with the
// X server's beside it, which holds the backlog meanwhile.
#include "motion_patterns.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr long kBacklog = 300'000;
constexpr int kMice = 3;
// The pass limit is checked against the growth from before to after, not against the peak; 16e6
// bytes prints as "16 MB".
constexpr double kGoalGrowth = 16e6;  // bytes of RSS after catching up, more than before

// Figures are in bytes. Look only ever raises peak, so the callers fold before and after into peak
// by hand when they set them.
struct Memory {
    long before = 0, peak = 0, after = 0;
    void Look(long now) { peak = std::max(peak, now); }
    std::string Text() const { return Format("%.1f / %.1f / %.1f MB", before / 1e6, peak / 1e6, after / 1e6); }
};

}  // namespace

void RunBacklogSection(const BenchOptions& options, Failures& failures) {
    MistrelRun run(options.program, kMice);
    const pid_t mistrel = run.Mistrel().Pid(), server = run.ServerPid();
    // The baseline is read only once Mistrel is idle, so its start-up does not count as backlog
    // growth.
    if (!WaitUntilIdle({mistrel})) throw std::runtime_error("Mistrel did not settle after starting");
    Memory program, display;
    program.before = program.peak = RssBytes(mistrel);
    display.before = display.peak = RssBytes(server);

    run.Mistrel().Signal(SIGSTOP);
    // Packets go to the mice in turn: packet n goes to mouse n % 3 at step n / 3 of its roam, so
    // packet 7 is step 2 of mouse 1.
    for (long n = 0; n < kBacklog; ++n) {
        Motion motion = Roam(static_cast<int>(n % kMice), n / kMice);
        run.Mice().Move(static_cast<int>(n % kMice), motion.dx, motion.dy);
    }
    // Sync waits until the server has taken every packet, so the server's size read next holds the
    // whole backlog while Mistrel is still stopped.
    run.Mice().Sync();
    display.Look(RssBytes(server));
    // The clock starts after injection, so catchUp times only Mistrel's work.
    const auto start = std::chrono::steady_clock::now();
    run.Mistrel().Signal(SIGCONT);
    auto look = [&] {
        program.Look(RssBytes(mistrel));
        display.Look(RssBytes(server));
    };
    // look is handed to CaughtUp so that both peaks are sampled while Mistrel works through the
    // backlog.
    if (!run.Window().CaughtUp(std::chrono::milliseconds(2), look)) throw std::runtime_error("Mistrel did not catch up within 120 s");
    const double catchUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WaitUntilIdle({mistrel});
    program.after = RssBytes(mistrel);
    display.after = RssBytes(server);
    program.Look(program.after);
    display.Look(display.after);
    // A non-empty string from Finish is a failure; it is recorded and the figures are still
    // printed.
    if (std::string failure = run.Finish(kBacklog); !failure.empty()) failures.push_back("backlog: " + failure);

    std::printf("Backlog: Mistrel stopped (SIGSTOP) while %ld packets from %d mice are injected, then let go (SIGCONT)\n", kBacklog, kMice);
    std::printf("until it has caught up (in %.1f s, %.0f packets/s). Resident sets (RSS) before / at the peak / after:\n", catchUp,
                kBacklog / catchUp);
    // If the resident set shrank, growth is negative and the goal is met.
    const double growth = static_cast<double>(program.after - program.before);
    PrintFigure("Mistrel", program.Text(), Format("after <= before + %.0f MB", kGoalGrowth / 1e6), growth <= kGoalGrowth);
    PrintReference("the X server (Xvfb)", display.Text());
}
