// Latency: the time from an injected motion to the marker's pixels changing, seen by a client
// of the benchmark's own that polls the marker's box with XGetImage after XSync, 200 us apart,
// over 1,000 single motions of track 1; idle, and with 10,000 packets/s on tracks 2 and 3.
#include "motion_patterns.h"
#include "mistrel_run.h"
#include "paced_stream.h"
#include "sections.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kMice = 3;  // track 1 is timed; tracks 2 and 3 carry the load
constexpr int kMotions = 1000;
constexpr double kLoadRate = 5000;  // packets a second from each of the two loading mice
// Track 1 starts at (120, 120); it is taken to (500, 200), clear of the controls, labels and the
// other tracks, and then steps 10 pixels right and back. The box holds its marker (6 x 6, from
// y - 3) at both places.
constexpr Motion kToClearSpace = {380, 80};
constexpr int kStep = 10;
constexpr int kBoxX = 500, kBoxY = 197, kBoxWidth = 6 + kStep, kBoxHeight = 6;
constexpr auto kPollGap = std::chrono::microseconds(200);
constexpr double kGoalIdleMedian = 0.5;          // milliseconds
constexpr double kGoalLoadedP99 = 1000.0 / 240;  // milliseconds: one frame at 240 Hz

using Clock = std::chrono::steady_clock;

// Milliseconds from each motion to the first look at the box that sees it changed.
std::vector<double> TimeMotions(MistrelRun& run) {
    XClient& client = run.Window().Client();
    const Window window = run.Window().Id();
    std::vector<double> latencies;
    for (int motion = 0; motion < kMotions; ++motion) {
        const XClient::Picture before = client.Pixels(window, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
        const auto start = Clock::now();
        run.Mice().Move(0, motion % 2 ? -kStep : kStep, 0);
        run.Mice().Flush();
        while (client.Pixels(window, kBoxX, kBoxY, kBoxWidth, kBoxHeight) == before) {
            if (Clock::now() - start > std::chrono::seconds(10)) throw std::runtime_error("a motion did not reach the screen within 10 s");
            std::this_thread::sleep_for(kPollGap);
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A gap of 1 to 5 ms, so that the motions do not keep step with anything periodic.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + motion * 7 % 5));
    }
    return latencies;
}


}  // namespace

void RunLatencySection(const BenchOptions& options, Failures& failures) {
    MistrelRun run(options.program, kMice);
    run.Mice().Move(0, kToClearSpace.dx, kToClearSpace.dy);
    run.Mice().Sync();
    if (!run.Window().CaughtUp(std::chrono::milliseconds(1))) throw std::runtime_error("Mistrel did not take the first motion");

    const std::vector<double> idle = TimeMotions(run);
    const std::vector<int> ids = run.Mice().DeviceIds();
    PacedStream load(run.Display(), {ids[1], ids[2]}, kLoadRate, 1'000'000'000, Jiggle);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<double> loaded = TimeMotions(run);
    const PacedStream::Result result = load.Stop();
    if (std::string failure = run.Finish(1 + 2L * kMotions + result.packets); !failure.empty()) failures.push_back("latency: " + failure);

    std::printf("Latency: from an injected motion of track 1 to its marker's pixels changing, seen by another client\n");
    std::printf("that polls the marker's box (XSync, XGetImage, %ld us apart); %d single motions each:\n", static_cast<long>(kPollGap.count()),
                kMotions);
    const double idleMedian = Median(idle), loadedP99 = Percentile(loaded, 0.99);
    PrintFigure("idle, median", Format("%.2f ms", idleMedian), Format("<= %.1f ms", kGoalIdleMedian), idleMedian <= kGoalIdleMedian);
    PrintReference("idle, 99th percentile", Format("%.2f ms", Percentile(idle, 0.99)));
    PrintFigure("load on tracks 2 and 3", Format("%.0f packets/s", result.Rate()), Format(">= %.0f", 0.97 * 2 * kLoadRate),
                result.Rate() >= 0.97 * 2 * kLoadRate);
    PrintReference("under that load, median", Format("%.2f ms", Median(loaded)));
    PrintFigure("under that load, 99th percentile", Format("%.2f ms", loadedP99), Format("<= %.1f ms (240 Hz frame)", kGoalLoadedP99),
                loadedP99 <= kGoalLoadedP99);
}
