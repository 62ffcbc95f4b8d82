// Bursts: 2,000,000 packets from three mice in bursts of 25,000. Mistrel is stopped (SIGSTOP)
// while a burst is injected whole, then works through it as fast as it can (SIGCONT, until it
// has caught up): throughput and whole-process CPU per packet at the start and after a million
// packets, and its resident memory per packet from packet 100,000 to the end. The floor client
// and the peer `xinput test-xi2 --root` take the bursts at the start too, each a process of its
// own that works through each burst alone after Mistrel.
#include "motion_patterns.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr long kBurst = 25'000;
constexpr long kPackets = 2'000'000;
constexpr int kMice = 3;
constexpr long kMeasured = 9;  // bursts in a measured stretch
constexpr long kStretchStarts[2] = {100'000, 1'000'000};
constexpr long kMemoryFrom = 100'000;

constexpr double kGoalRate = 100'000;       // packets/s, wall clock and on one core
constexpr double kGoalGrowth = 1.2;         // CPU per packet later / at the start
constexpr double kGoalBytesPerPacket = 8;   // resident memory growth
constexpr double kGoalFloorRatio = 1.5;     // Mistrel's CPU per packet / the floor client's
constexpr double kGoalPeerRatio = 1;        // Mistrel's CPU per packet / the peer's

// The measured stretch a burst starting at packet `first` belongs to, or -1.
int StretchOf(long first) {
    for (int stretch = 0; stretch < 2; ++stretch)
        if (first >= kStretchStarts[stretch] && first < kStretchStarts[stretch] + kMeasured * kBurst) return stretch;
    return -1;
}

struct Burst {
    double wall, cpu;  // seconds per packet
};

struct Results {
    std::vector<Burst> stretches[2];
    std::vector<double> floorCpu, peerCpu;  // seconds per packet, a burst at the start
    double wholeCpu = 0;                    // seconds per packet, the whole run
    long memoryFrom = 0, memoryTo = 0;
};

// Packets first to first + kBurst - 1 of the stream: the mice in turn, each roaming.
void Inject(BenchMice& mice, long first) {
    for (long n = first; n < first + kBurst; ++n) {
        Motion motion = Roam(static_cast<int>(n % kMice), n / kMice);
        mice.Move(static_cast<int>(n % kMice), motion.dx, motion.dy);
    }
    mice.Sync();
}

// Lets a stopped listener work through what it was sent, alone, and adds its CPU per packet.
void WorkThrough(ChildProcess& listener, const char* name, std::vector<double>& cpu) {
    const double before = CpuSeconds(listener.Pid());
    listener.Signal(SIGCONT);
    if (!WaitUntilIdle({listener.Pid()})) throw std::runtime_error(std::string(name) + " did not work through a burst within 120 s");
    cpu.push_back((CpuSeconds(listener.Pid()) - before) / kBurst);
}

Results Measure(MistrelRun& run, const std::string& floorClient, Failures& failures) {
    Results results;
    ChildProcess& mistrel = run.Mistrel();
    TempDirectory floorDirectory, peerDirectory;
    std::unique_ptr<ChildProcess> floor, peer;
    const double cpuAtStart = CpuSeconds(mistrel.Pid());
    for (long sent = 0; sent < kPackets; sent += kBurst) {
        const int stretch = StretchOf(sent);
        if (stretch == 0 && !peer) {
            floor = std::make_unique<ChildProcess>(std::vector<std::string>{floorClient}, floorDirectory.Path(), run.Display(),
                                                   ChildProcess::Output::Files);
            peer = std::make_unique<ChildProcess>(std::vector<std::string>{"xinput", "test-xi2", "--root"}, peerDirectory.Path(), run.Display(),
                                                  ChildProcess::Output::DiscardOutput);
            if (!WaitUntilIdle({floor->Pid(), peer->Pid()}) || floor->Wait(std::chrono::seconds(0)) || peer->Wait(std::chrono::seconds(0)))
                throw std::runtime_error("the floor client or xinput test-xi2 did not start (is the xinput package installed?)");
        }
        mistrel.Signal(SIGSTOP);
        if (peer) {
            floor->Signal(SIGSTOP);
            peer->Signal(SIGSTOP);
        }
        Inject(run.Mice(), sent);

        const double cpu = CpuSeconds(mistrel.Pid());
        const auto start = std::chrono::steady_clock::now();
        mistrel.Signal(SIGCONT);
        if (!run.Window().CaughtUp(std::chrono::milliseconds(1))) throw std::runtime_error("Mistrel did not work through a burst within 120 s");
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (stretch >= 0) results.stretches[stretch].push_back({wall / kBurst, (CpuSeconds(mistrel.Pid()) - cpu) / kBurst});
        if (peer) {
            WorkThrough(*floor, "the floor client", results.floorCpu);
            WorkThrough(*peer, "the peer", results.peerCpu);
        }
        if (peer && StretchOf(sent + kBurst) != 0) {
            peer.reset();
            floor->Signal(SIGTERM);
            if (floor->Wait(std::chrono::seconds(30)) != 0) failures.push_back("bursts: the floor client did not end cleanly at SIGTERM");
            else if (long records = Records(floorDirectory.File("log.txt")); records != kMeasured * kBurst)
                failures.push_back(Format("bursts: the floor client logged %ld records of %ld packets sent", records, kMeasured * kBurst));
            floor.reset();
        }
        if (sent + kBurst == kMemoryFrom) results.memoryFrom = RssBytes(mistrel.Pid());
    }
    results.wholeCpu = (CpuSeconds(mistrel.Pid()) - cpuAtStart) / kPackets;
    results.memoryTo = RssBytes(mistrel.Pid());
    return results;
}

void Print(const Results& results) {
    std::printf("Bursts: %ld packets from %d mice (tracks 1 to 3) in bursts of %ld. Mistrel is stopped (SIGSTOP) while\n", kPackets,
                kMice, kBurst);
    std::printf("a burst is injected whole, then works through it as fast as it can (SIGCONT until it has caught up).\n");
    std::printf("Measured: %ld bursts from packet %ld and %ld from packet %ld; medians, best or least in brackets.\n", kMeasured,
                kStretchStarts[0], kMeasured, kStretchStarts[1]);
    const std::string when[2] = {Format("at the start (packet %ld)", kStretchStarts[0]), Format("after %ld packets", kStretchStarts[1])};
    std::vector<double> walls[2], cpus[2];
    for (int stretch = 0; stretch < 2; ++stretch)
        for (const Burst& burst : results.stretches[stretch]) walls[stretch].push_back(burst.wall), cpus[stretch].push_back(burst.cpu);

    std::printf(" Throughput, whole path (raw event -> record -> log -> memo -> canvas), wall clock:\n");
    for (int stretch = 0; stretch < 2; ++stretch) {
        const double median = 1 / Median(walls[stretch]), best = 1 / Percentile(walls[stretch], 0);
        PrintFigure(when[stretch], Format("%7.0f packets/s (%.0f)", median, best), Format(">= %.0f", kGoalRate), median >= kGoalRate);
    }
    std::printf(" CPU of the whole Mistrel process per packet (/proc/PID/task/*/schedstat):\n");
    for (int stretch = 0; stretch < 2; ++stretch) {
        const double median = Median(cpus[stretch]);
        PrintFigure(when[stretch], Format("%6.2f us (%.2f)", median * 1e6, Percentile(cpus[stretch], 0) * 1e6), Format("<= %.2f us", 1e6 / kGoalRate),
                    median <= 1 / kGoalRate);
    }
    PrintFigure("whole run", Format("%6.2f us", results.wholeCpu * 1e6), Format("<= %.2f us", 1e6 / kGoalRate), results.wholeCpu <= 1 / kGoalRate);
    const double growth = Median(cpus[1]) / Median(cpus[0]);
    PrintFigure("later / at the start", Format("%.3f", growth), Format("<= %.1f", kGoalGrowth), growth <= kGoalGrowth);

    std::printf(" Memory: Mistrel's resident set (RSS) from packet %ld to packet %ld:\n", kMemoryFrom, kPackets);
    const double perPacket = static_cast<double>(results.memoryTo - results.memoryFrom) / static_cast<double>(kPackets - kMemoryFrom);
    PrintFigure("RSS per packet", Format("%.1f bytes (%.1f -> %.1f MB)", perPacket, results.memoryFrom / 1e6, results.memoryTo / 1e6),
                Format("< %.0f bytes", kGoalBytesPerPacket), perPacket < kGoalBytesPerPacket);

    std::printf(" The floor client (bare XInput 2, same record, 4,096-byte buffered log, no drawing) and the peer\n");
    std::printf(" `xinput test-xi2 --root` (output to /dev/null), each a process of its own that works through each burst\n");
    std::printf(" at the start alone after Mistrel; the peer gets 3 X events a packet (raw, slave and master motion).\n");
    std::printf(" Ratios: the median of the ratios burst by burst:\n");
    // Each ratio is taken burst by burst, Mistrel's and the other client's CPU for the same burst
    // measured one after the other, so that the machine's drift from second to second (two
    // shared cores) weighs on both alike; the median of those ratios is shown.
    auto pairedRatio = [&](const std::vector<double>& other) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < other.size() && i < cpus[0].size(); ++i) ratios.push_back(cpus[0][i] / other[i]);
        return Median(ratios);
    };
    const double floor = Median(results.floorCpu), floorRatio = pairedRatio(results.floorCpu);
    const double peer = Median(results.peerCpu), peerRatio = pairedRatio(results.peerCpu);
    PrintReference("floor client's CPU per packet", Format("%6.2f us", floor * 1e6));
    PrintReference("peer's CPU per packet", Format("%6.2f us", peer * 1e6));
    PrintFigure("Mistrel / floor client", Format("%.2f", floorRatio), Format("<= %.1f", kGoalFloorRatio), floorRatio <= kGoalFloorRatio);
    PrintFigure("Mistrel / peer", Format("%.3f", peerRatio), Format("<= %.0f", kGoalPeerRatio), peerRatio <= kGoalPeerRatio);
}

}  // namespace

void RunBurstSection(const BenchOptions& options, Failures& failures) {
    MistrelRun run(options.program, kMice);
    const Results results = Measure(run, options.floorClient, failures);
    if (std::string failure = run.Finish(kPackets); !failure.empty()) failures.push_back("bursts: " + failure);
    Print(results);
}
