// Latency: the time from an injected motion to the marker's move on the screen, seen by a client
// of the benchmark's own that polls the marker's box with XGetImage after XSync, 200 us apart,
// the first look at a random offset under that (a fixed one would make the medians jump between
// poll ticks). Mistrel is measured against a floor client beside it, the least a client does to
// show a raw motion (bench/latency_floor_client.cpp): both take every motion of track 1, and the
// same poller times them alternately, a few motions each in turn, so that the machine's drift
// weighs on both alike. 500 single motions each, idle and with 10,000 packets/s on tracks 2 and 3.
#include "motion_patterns.h"
#include "mistrel_run.h"
#include "sections.h"
#include "xtest_stream_mice.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kMice = 3;  // track 1 is timed; tracks 2 and 3 carry the load
constexpr int kMotions = 500;  // timed on each client, idle and under load
constexpr int kBlock = 5;      // motions timed in a row on one client
constexpr double kLoadRate = 5000;  // packets a second from each of the two loading mice
// Track 1 starts at (120, 120); it is taken to (500, 200), clear of the controls, labels and the
// other tracks, and then steps 10 pixels right and back. The box holds its marker (6 x 6, from
// y - 3) at both places; the floor's marker moves in the same box of its own window.
constexpr Motion kToClearSpace = {380, 80};
constexpr int kMarkerX = 500, kMarkerY = 200;
constexpr int kStep = 10;
constexpr int kBoxX = kMarkerX, kBoxY = kMarkerY - 3, kBoxWidth = 6 + kStep, kBoxHeight = 6;
constexpr int kFloorLeft = 0, kFloorTop = 520;  // below Mistrel's window, on no other window
constexpr auto kPollGap = std::chrono::microseconds(200);
constexpr auto kTimeout = std::chrono::seconds(10);
constexpr double kGoalIdleRatio = 1.2;    // Mistrel's idle median / the floor's
constexpr double kGoalLoadedExtra = 1.0;  // milliseconds over the floor's median under load

using Clock = std::chrono::steady_clock;

// A window the poller watches, and its box's picture with the marker at each of its two places:
// at kMarkerX, and a step to the right. Only these count as the marker's move.
struct Watched {
    const char* name;
    Window window;
    XClient::Picture at[2];
};

XClient::Picture Box(XClient& client, const Watched& watched) { return client.Pixels(watched.window, kBoxX, kBoxY, kBoxWidth, kBoxHeight); }

// Polls until the box shows picture; false when kTimeout passed first.
bool WaitForBox(XClient& client, const Watched& watched, const XClient::Picture& picture) {
    const auto deadline = Clock::now() + kTimeout;
    while (Box(client, watched) != picture) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollGap);
    }
    return true;
}

// Steps track 1 to the right (or back) and waits until both clients have drawn it: Mistrel has
// caught up, and the floor's box has changed and had time to finish.
void StepAndSettle(MistrelRun& run, XClient& client, const Watched& floor, int dx) {
    const XClient::Picture before = Box(client, floor);
    run.Mice().Move(0, dx, 0);
    run.Mice().Sync();
    if (!run.Window().CaughtUp(std::chrono::milliseconds(1))) throw std::runtime_error("Mistrel did not take a step of track 1");
    const auto deadline = Clock::now() + kTimeout;
    while (Box(client, floor) == before)
        if (Clock::now() > deadline) throw std::runtime_error("the floor client did not take a step of track 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Takes each client's box with the marker at both places, once track 1 has passed between them
// and drawn its trail there; ends with the marker back at kMarkerX.
void LearnBoxes(MistrelRun& run, Watched (&clients)[2]) {
    XClient& client = run.Window().Client();
    StepAndSettle(run, client, clients[1], kStep);
    StepAndSettle(run, client, clients[1], -kStep);
    for (Watched& watched : clients) watched.at[0] = Box(client, watched);
    StepAndSettle(run, client, clients[1], kStep);
    for (Watched& watched : clients) watched.at[1] = Box(client, watched);
    StepAndSettle(run, client, clients[1], -kStep);
    for (Watched& watched : clients)
        if (Box(client, watched) != watched.at[0] || watched.at[0] == watched.at[1])
            throw std::runtime_error(std::string("the marker's box does not show its two places apart in ") + watched.name);
}

// Milliseconds from each motion to the first look at the box that sees the marker in its new
// place, for each client: kMotions each, timed in turns of kBlock. Every motion moves both
// markers; before a motion is timed its client's box must show the place the motion leaves.
void TimeMotions(MistrelRun& run, const Watched (&clients)[2], std::mt19937& random, std::vector<double> (&latencies)[2]) {
    XClient& client = run.Window().Client();
    std::uniform_int_distribution<long> firstLook(0, kPollGap.count() - 1);
    for (int motion = 0; motion < 2 * kMotions; ++motion) {
        const int timed = motion / kBlock % 2;
        const Watched& watched = clients[timed];
        const int from = motion % 2;
        if (!WaitForBox(client, watched, watched.at[from])) throw std::runtime_error(std::string(watched.name) + " fell behind the motions");
        const auto start = Clock::now();
        run.Mice().Move(0, from ? -kStep : kStep, 0);
        run.Mice().Flush();
        std::this_thread::sleep_for(std::chrono::microseconds(firstLook(random)));
        while (Box(client, watched) != watched.at[1 - from]) {
            if (Clock::now() - start > kTimeout) throw std::runtime_error(std::string("a motion did not reach the screen within 10 s in ") + watched.name);
            std::this_thread::sleep_for(kPollGap);
        }
        latencies[timed].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A gap of 1 to 5 ms, so that the motions do not keep step with anything periodic.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + motion * 7 % 5));
    }
}

void PrintCondition(const char* condition, const std::vector<double> (&latencies)[2], bool loaded) {
    const double mistrel = Median(latencies[0]), floor = Median(latencies[1]);
    const double ratio = mistrel / floor, extra = mistrel - floor;
    PrintReference(Format("%s, median", condition), Format("%.2f ms vs %.2f ms", mistrel, floor));
    if (loaded) {
        PrintReference("  Mistrel / floor", Format("%.2f", ratio));
        PrintFigure("  Mistrel - floor", Format("%+.2f ms", extra), Format("<= %+.1f ms", kGoalLoadedExtra), extra <= kGoalLoadedExtra);
    } else {
        PrintFigure("  Mistrel / floor", Format("%.2f", ratio), Format("<= %.1f", kGoalIdleRatio), ratio <= kGoalIdleRatio);
        PrintReference("  Mistrel - floor", Format("%+.2f ms", extra));
    }
    const double mistrelP99 = Percentile(latencies[0], 0.99), floorP99 = Percentile(latencies[1], 0.99);
    PrintReference(Format("%s, 99th percentile", condition),
                   Format("%.2f ms vs %.2f ms (%.2f, %+.2f ms)", mistrelP99, floorP99, mistrelP99 / floorP99, mistrelP99 - floorP99));
}

}  // namespace

void RunLatencySection(const BenchOptions& options, Failures& failures) {
    MistrelRun run(options.program, kMice);
    run.Mice().Move(0, kToClearSpace.dx, kToClearSpace.dy);
    run.Mice().Sync();
    if (!run.Window().CaughtUp(std::chrono::milliseconds(1))) throw std::runtime_error("Mistrel did not take the first motion");

    XClient& client = run.Window().Client();
    const XClient::Geometry size = client.GetGeometry(run.Window().Id());
    const std::vector<int> ids = run.Mice().DeviceIds();
    TempDirectory floorDirectory;
    ChildProcess floorClient({options.latencyFloorClient, std::to_string(ids[0]), std::to_string(size.width), std::to_string(size.height),
                              std::to_string(kFloorLeft), std::to_string(kFloorTop), std::to_string(kMarkerX), std::to_string(kMarkerY)},
                             floorDirectory.Path(), run.Display(), ChildProcess::Output::Files);
    const std::optional<Window> floorWindow = client.WaitForWindow("Floor");
    if (!floorWindow) throw std::runtime_error("the latency's floor client did not show its window within 20 s");
    Watched clients[2] = {{"Mistrel", run.Window().Id(), {}}, {"the floor client", *floorWindow, {}}};
    LearnBoxes(run, clients);

    std::mt19937 random(std::random_device{}());
    std::vector<double> idle[2], loaded[2];
    TimeMotions(run, clients, random, idle);
    PacedStream load(XTestStreamMice(run.Display(), {ids[1], ids[2]}), kLoadRate, 1'000'000'000, Jiggle);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TimeMotions(run, clients, random, loaded);
    const PacedStream::Result result = load.Stop();
    constexpr long kSteps = 4 + 2 * 2 * kMotions;  // the boxes' learning, then every timed motion moves track 1
    if (std::string failure = run.Finish(1 + kSteps + result.packets); !failure.empty()) failures.push_back("latency: " + failure);

    std::printf("Latency: from an injected motion of track 1 to its marker's move on the screen, seen by another client\n");
    std::printf("that polls the marker's box (XSync, XGetImage, %ld us apart, the first look at a random offset under\n",
                static_cast<long>(kPollGap.count()));
    std::printf("that). Beside Mistrel the floor client, the least a client does to show the motion: a window of Mistrel's\n");
    std::printf("client size that exclusive-ors the marker away and back at each raw motion of that mouse, then flushes.\n");
    std::printf("Both take every motion; they are timed alternately, %d motions each in turn, %d single motions each.\n", kBlock, kMotions);
    std::printf(" Mistrel vs the floor client (Mistrel / floor, Mistrel - floor):\n");
    PrintCondition("idle", idle, false);
    PrintFigure("load on tracks 2 and 3", Format("%.0f packets/s", result.Rate()), Format(">= %.0f", 0.97 * 2 * kLoadRate),
                result.Rate() >= 0.97 * 2 * kLoadRate);
    PrintCondition("under that load", loaded, true);
}
