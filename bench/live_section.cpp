// Live rates: three mice at 1,000 Hz each, then at 4,000 Hz each, each packet at its absolute
// deadline. Mistrel, the floor client and the peer `xinput test-xi2 --root` (output to
// /dev/null), each a process of its own, take the same stream at once; whole-process CPU per
// packet of each, and Mistrel's against the other two, medians of 3 runs.
#include "motion_patterns.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"
#include "xtest_stream_mice.h"

#include <signal.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The stream object is asked for rate × kRunSeconds × kMice packets per run. At 1,000 Hz that is
// 1000 × 5 × 3 = 15,000 packets; at 4,000 Hz it is 60,000.
constexpr int kMice = 3;
constexpr double kRates[] = {1000, 4000};  // packets a second from each mouse
constexpr int kRuns = 3;
constexpr double kRunSeconds = 5;
constexpr double kGoalFloorRatio = 1.1;  // within 10% of the bare client
constexpr double kGoalPeerRatio = 1;
// At 4,000 Hz the asked rate is 12,000 packets/s, so the median reached must be at least 11,640
// packets/s.
constexpr double kReached = 0.97;  // of the rate asked, to count as reached

// These values index pids, before, perPacket, cpu and kNames. The pids vector must therefore list
// its processes in this same order.
enum Listener { kMistrel, kFloor, kPeer, kListeners };
constexpr const char* kNames[kListeners] = {"Mistrel", "floor client", "peer"};

}  // namespace

void RunLiveSection(const BenchOptions& options, Failures& failures) {
    MistrelRun run(options.program, kMice);
    TempDirectory floorDirectory, peerDirectory;
    ChildProcess floor({options.floorClient}, floorDirectory.Path(), run.Display(), ChildProcess::Output::Files);
    ChildProcess peer({"xinput", "test-xi2", "--root"}, peerDirectory.Path(), run.Display(), ChildProcess::Output::DiscardOutput);
    const std::vector<pid_t> pids = {run.Mistrel().Pid(), floor.Pid(), peer.Pid()};
    // Wait with zero seconds yields a status only for a child that has already ended. So a floor
    // client or peer that exited at start-up is reported here, as is a listener that never went
    // idle.
    if (!WaitUntilIdle(pids) || floor.Wait(std::chrono::seconds(0)) || peer.Wait(std::chrono::seconds(0)))
        throw std::runtime_error("the floor client or the peer did not start");

    std::printf("Live rates: %d mice (tracks 1 to 3) at the same rate, their packets spread evenly in turn, each at\n", kMice);
    std::printf("its absolute deadline (clock_nanosleep; late: sent after the next one's deadline). Mistrel, the floor\n");
    std::printf("client (bare XInput 2, same record, 4,096-byte buffered log, no drawing) and the peer `xinput test-xi2\n");
    std::printf("--root` (output to /dev/null) take the stream at once, each a process of its own. Whole-process CPU\n");
    std::printf("per packet (schedstat), medians of %d runs of %.0f s:\n", kRuns, kRunSeconds);
    // This count runs across both rates and every run. At the end, both the floor client's log and
    // Mistrel's log must hold exactly this many records.
    long sent = 0;
    for (double rate : kRates) {
        // These vectors are declared inside the rate loop, so each rate's medians come only from
        // its own runs.
        std::vector<double> cpu[kListeners], reached, floorRatios, peerRatios;
        long late = 0;
        for (int r = 0; r < kRuns; ++r) {
            double before[kListeners];
            for (int l = 0; l < kListeners; ++l) before[l] = CpuSeconds(pids[l]);
            // The stream is built anew for every run, with the same Roam pattern and the run's
            // total packet count.
            PacedStream stream(XTestStreamMice(run.Display(), run.Mice().DeviceIds()), rate, static_cast<long>(rate * kRunSeconds) * kMice,
                               Roam);
            PacedStream::Result result = stream.Finish();
            if (result.packets == 0) throw std::runtime_error("the paced stream sent nothing");
            // The edit-box exposure is polled every millisecond within its default 120 s timeout.
            // Only then are all three processes waited on until idle, so CPU they spend after the
            // stream ends still counts toward this run.
            if (!run.Window().CaughtUp(std::chrono::milliseconds(1)) || !WaitUntilIdle(pids))
                throw std::runtime_error("the listeners did not catch up with the stream within 120 s");
            sent += result.packets;
            double perPacket[kListeners];
            for (int l = 0; l < kListeners; ++l) {
                // Each delta is divided by the packets actually sent, not the number asked. A
                // short run therefore still gives a true per-packet cost.
                perPacket[l] = (CpuSeconds(pids[l]) - before[l]) / static_cast<double>(result.packets);
                cpu[l].push_back(perPacket[l]);
            }
            reached.push_back(result.Rate());
            late += result.late;
            // The ratio is taken within each run, and its median is reported later. That is not
            // the same as the ratio of the median CPU figures printed above it.
            floorRatios.push_back(perPacket[kMistrel] / perPacket[kFloor]);
            peerRatios.push_back(perPacket[kMistrel] / perPacket[kPeer]);
        }
        // The asked rate is the total across all mice: at 4,000 Hz per mouse, 4000 × 3 = 12,000
        // packets/s.
        const double asked = rate * kMice, reachedRate = Median(reached);
        std::printf(" %.0f Hz a mouse, %.0f packets/s:\n", rate, asked);
        // Late packets are summed over all runs rather than taken as a median.
        PrintFigure("rate reached", Format("%.0f packets/s (%ld late)", reachedRate, late), Format(">= %.0f", kReached * asked),
                    reachedRate >= kReached * asked);
        for (int l = 0; l < kListeners; ++l)
            PrintReference(std::string(kNames[l]) + "'s CPU per packet", Format("%6.2f us", Median(cpu[l]) * 1e6));
        PrintFigure("Mistrel / floor client", Format("%.2f", Median(floorRatios)), Format("<= %.2f", kGoalFloorRatio),
                    Median(floorRatios) <= kGoalFloorRatio);
        PrintFigure("Mistrel / peer", Format("%.2f", Median(peerRatios)), Format("<= %.0f", kGoalPeerRatio), Median(peerRatios) <= kGoalPeerRatio);
    }

    // The floor client's log is counted only after it exits with status 0, so its records are all
    // written by then. A non-zero status or a timeout skips the count.
    floor.Signal(SIGTERM);
    if (floor.Wait(std::chrono::seconds(30)) != 0) failures.push_back("live: the floor client did not end cleanly at SIGTERM");
    else if (long records = Records(floorDirectory.File("log.txt")); records != sent)
        failures.push_back(Format("live: the floor client logged %ld records of %ld packets sent", records, sent));
    // Mistrel is finished last. Finish closes its window and checks its log against the same total
    // sent.
    if (std::string failure = run.Finish(sent); !failure.empty()) failures.push_back("live: " + failure);
}
