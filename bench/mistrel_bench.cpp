// The benchmark: Mistrel's whole packet path (raw event -> record -> log -> memo -> canvas) under
// a stream of packets that three mice inject as fast as a private Xvfb takes them, with the
// reference peer `xinput test-xi2 --root` taking the same stream beside it. Prints the
// throughput, the CPU time per packet at the start and after a million packets, the heap the
// memo keeps per packet, and the CPU time per packet against the peer's.
#include "mouse_stream.h"
#include "packet_meter.h"
#include "peer_process.h"
#include "principal.h"
#include "program_process.h"
#include "xvfb.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The stream comes in bursts of kBurst packets. Every burst after the first is injected whole
// while the program waits, once the peer is idle again; the program then works through it as
// fast as it can, so every burst is measured alike. kMeasured bursts are measured after a
// warm-up burst, and kMeasured more once a million packets have passed. Equal bursts keep the
// backlog equal too: Xlib keeps every event the program has fallen behind by in its queue, and
// keeps that queue's memory for good once it has grown.
constexpr long kBurst = 30'000;
constexpr int kMeasured = 9;
constexpr int kFirstMeasured[2] = {1, 35};
constexpr int kBursts = kFirstMeasured[1] + kMeasured;
constexpr long kPackets = kBursts * kBurst;
constexpr long kLater = kFirstMeasured[1] * kBurst;
// A burst that the program has not worked through in this time has lost packets.
constexpr unsigned kStallSeconds = 120;

double PerPacket(double amount, long packets) { return amount / static_cast<double>(packets); }

// The least and the median of some figures.
struct Spread {
    double least, median;
};
Spread SpreadOf(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return {figures.front(), figures[figures.size() / 2]};
}

}  // namespace

int main() {
    const std::vector<long> bursts(kBursts, kBurst);
    Xvfb xvfb;
    MouseStream mice(xvfb.Display(), "Corvane", bursts);
    PeerProcess peer(xvfb.Display());
    TempDirectory directory;
    if (chdir(directory.Path().c_str()) != 0) return 1;
    setenv("DISPLAY", xvfb.Display().c_str(), 1);

    Application->Initialize();
    Application->CreateForm(Form1);
    const int deviceLines = Form1->Memo1->Lines->Count();
    std::vector<long> ends;
    for (long sum = 0; long burst : bursts) ends.push_back(sum += burst);
    PacketMeter meter(*Form1->Memo1, ends, [&](long count) {
        if (count == kPackets) return Form1->Close();
        peer.WaitUntilIdle();
        mice.Next();
        alarm(kStallSeconds);
    });
    // A stalled stream closes the program as a signal does, and the count tells what was lost.
    std::signal(SIGALRM, [](int) { std::raise(SIGTERM); });
    alarm(kStallSeconds);
    const double peerBefore = peer.CpuSeconds();
    Application->Run();
    alarm(0);
    if (meter.Count() != kPackets) {
        std::printf("LOST PACKETS: only %ld of %ld packets reached the program\n", meter.Count(), kPackets);
        return 1;
    }
    peer.WaitUntilIdle();
    const double peerCpu = PerPacket(peer.CpuSeconds() - peerBefore, kPackets);

    Spread cpu[2], wall[2], heap[2];
    double text[2] = {};
    for (int stretch = 0; stretch < 2; ++stretch) {
        std::vector<double> cpus, walls, heaps;
        const long first = kFirstMeasured[stretch] * kBurst;
        for (long begin = first; begin < first + kMeasured * kBurst; begin += kBurst) {
            const auto& start = meter.At(begin).resumed;
            const auto& end = meter.At(begin + kBurst).reached;
            cpus.push_back(PerPacket(end.cpu - start.cpu, kBurst));
            walls.push_back(PerPacket(end.wall - start.wall, kBurst));
            heaps.push_back(PerPacket(end.heap - start.heap, kBurst));
        }
        cpu[stretch] = SpreadOf(cpus);
        wall[stretch] = SpreadOf(walls);
        heap[stretch] = SpreadOf(heaps);
        for (long line = deviceLines + first; line < deviceLines + first + kMeasured * kBurst; ++line)
            text[stretch] += static_cast<double>((*Form1->Memo1->Lines)[line].size());
        text[stretch] = PerPacket(text[stretch], kMeasured * kBurst);
    }
    const auto& last = meter.At(kPackets).reached;
    const double wholeCpu = PerPacket(last.cpu - meter.At(0).reached.cpu, kPackets);
    const double growth = cpu[1].median / cpu[0].median;

    const std::string when[2] = {"at the start", "after " + std::to_string(kLater) + " packets"};
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("Mistrel benchmark: %ld packets from 3 mice that move tracks 1 to 3, on a private Xvfb; Mistrel\n", kPackets);
    std::printf("shares the cores with Xvfb, the injecting process and the peer `xinput test-xi2 --root`.\n");
    std::printf("Measured: %d bursts of %ld packets from packet %ld, and %d from packet %ld; each burst is\n", kMeasured, kBurst, kBurst,
                kMeasured, kLater);
    std::printf("injected whole while Mistrel waits, then Mistrel works through it as fast as it can.\n\n");
    std::printf("Throughput, whole path (raw event -> record -> log -> memo -> canvas), wall clock, packets/s:\n");
    for (int stretch = 0; stretch < 2; ++stretch)
        std::printf("  %-24s  best burst %8.0f   median burst %8.0f\n", when[stretch].c_str(), 1 / wall[stretch].least,
                    1 / wall[stretch].median);
    std::printf("CPU time of Mistrel's thread per packet (CLOCK_THREAD_CPUTIME_ID), microseconds:\n");
    for (int stretch = 0; stretch < 2; ++stretch)
        std::printf("  %-24s  least %6.2f   median %6.2f   (%.0f packets/s on one core)\n", when[stretch].c_str(), cpu[stretch].least * 1e6,
                    cpu[stretch].median * 1e6, 1 / cpu[stretch].least);
    std::printf("  %-24s  %6.2f                          (%.0f packets/s on one core)\n", "whole run", wholeCpu * 1e6, 1 / wholeCpu);
    std::printf("  later / at the start, median: %.3f   limit 1.2: %s\n", growth, verdict(growth <= 1.2));
    std::printf("  one core, whole run: %.0f packets/s   target 100000: %s\n", 1 / wholeCpu, verdict(1 / wholeCpu >= 100'000));
    // A burst starts and ends with the program idle. The median burst leaves out what grows once
    // in a while and stays: the memo's index of blocks when it doubles, Xlib's event queue when a
    // burst queues more events than any before (it keeps its longest queue for reuse).
    std::printf("Memo, heap kept per packet (mallinfo2, median burst) against the record's text, bytes:\n");
    for (int stretch = 0; stretch < 2; ++stretch) {
        double kept = heap[stretch].median / text[stretch];
        std::printf("  %-24s  %6.1f / %6.1f = %.3f   limit 1.25: %s\n", when[stretch].c_str(), heap[stretch].median, text[stretch], kept,
                    verdict(kept <= 1.25));
    }
    std::printf("  %-24s  %6.1f a packet, from packet %ld on, with all that grew once\n", "whole run",
                PerPacket(last.heap - meter.At(kBurst).reached.heap, kPackets - kBurst), kBurst);
    std::printf("Peer `xinput test-xi2 --root` (output to /dev/null) on the same stream; it gets 3 X events a\n");
    std::printf("packet (raw, slave and master motion) where Mistrel gets 1:\n");
    std::printf("  peer's CPU time per packet, whole run: %.2f us\n", peerCpu * 1e6);
    std::printf("  Mistrel / peer: %.3f\n", wholeCpu / peerCpu);
    return 0;
}
