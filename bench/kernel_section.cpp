// Kernel mice: three mouse nodes made by umockdev, read by a Mistrel in kernel mode, beside the
// X11 source's three mice read by a second Mistrel, both under umockdev's preload. As fast as
// each source takes the packets and at 1,000 Hz a mouse: the rate and the whole-process CPU per
// packet, and whether Mistrel or what feeds it sets the rate.
#include "kernel_mice_process.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"
#include "xtest_stream_mice.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kMice = 3;
constexpr long kFlatOutFrames = 10'000;  // from each mouse, a run
constexpr double kLiveRate = 1000;       // frames a second from each mouse
constexpr double kLiveSeconds = 5;
constexpr int kRuns = 3;
constexpr double kBusy = 0.9;  // running or ready, of the wall time: below it, Mistrel waited for packets

// Sends frames from each mouse, hz a second from each (0: as fast as they are taken), and
// returns once Mistrel has been given them all.
using Send = std::function<PacedStream::Result(long frames, double hz)>;

// The figures of the runs of one source.
struct Figures {
    std::vector<double> rate, cpu, busy, writerCpu;  // packets/s, s a packet, share, s a packet
    long late = 0;
    long packets = 0;
};

// One run: the rate, Mistrel's CPU per packet and its share of the wall time running or ready
// to run, and the writer's CPU per packet when one is given.
void Measure(const Send& send, pid_t mistrel, pid_t writer, long frames, double hz, Figures& figures) {
    const double cpu = CpuSeconds(mistrel), ready = ReadySeconds(mistrel), writerCpu = writer > 0 ? CpuSeconds(writer) : 0;
    const auto start = std::chrono::steady_clock::now();
    const PacedStream::Result result = send(frames, hz);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WaitUntilIdle({mistrel})) throw std::runtime_error("Mistrel did not catch up with the stream within 120 s");
    const double packets = static_cast<double>(result.packets), used = CpuSeconds(mistrel) - cpu;
    figures.rate.push_back(hz > 0 ? result.Rate() : packets / wall);
    figures.cpu.push_back(used / packets);
    figures.busy.push_back((used + ReadySeconds(mistrel) - ready) / wall);
    if (writer > 0) figures.writerCpu.push_back((CpuSeconds(writer) - writerCpu) / packets);
    figures.late += result.late;
    figures.packets += result.packets;
}

std::string Rate(const Figures& figures) { return Format("%.0f packets/s", Median(figures.rate)); }
std::string Microseconds(const std::vector<double>& seconds) { return Format("%6.2f us", Median(seconds) * 1e6); }

// Who sets the rate when a source sends as fast as it can: Mistrel, or what feeds it when
// Mistrel waited for packets.
void PrintBottleneck(const char* source, const Figures& figures, const char* feeder) {
    const double busy = Median(figures.busy);
    std::printf("  %s: %s sets the rate%s (running or ready %.0f%% of the time)\n", source, busy >= kBusy ? "Mistrel" : feeder,
                busy >= kBusy ? "" : ", not Mistrel", busy * 100);
}

void Print(const Figures& kernel, const Figures& x11, const Figures& kernelLive, const Figures& x11Live) {
    std::printf("Kernel mice: %d mouse nodes made by umockdev (tracks 1 to 3), written a frame (REL_X, REL_Y, SYN_REPORT)\n", kMice);
    std::printf("at a time by a process of their own that never leaves more than 4,095 bytes unread in a node (all a\n");
    std::printf("mock node holds), read by Mistrel in kernel mode; beside them the X11 source's %d mice (XTest), read by\n", kMice);
    std::printf("a second Mistrel. Both Mistrels run under umockdev's preload (umockdev-wrapper), which makes every read\n");
    std::printf("of a mock node ask the mock's process over a socket first: the kernel figures include that, which a\n");
    std::printf("real node does not cost. Whole-process CPU per packet (schedstat), medians of %d runs:\n", kRuns);
    PrintBeside("", "kernel mice", "X11 source");
    std::printf(" As fast as each source takes them, %ld packets a run:\n", kFlatOutFrames * kMice);
    PrintBeside("rate", Rate(kernel), Rate(x11));
    PrintBeside("Mistrel's CPU per packet", Microseconds(kernel.cpu), Microseconds(x11.cpu));
    PrintBeside("Mistrel running or ready", Format("%.0f%%", Median(kernel.busy) * 100), Format("%.0f%%", Median(x11.busy) * 100));
    PrintBeside("the mock's writer's CPU per packet", Microseconds(kernel.writerCpu), "");
    PrintBottleneck("kernel mice", kernel, "the mock");
    PrintBottleneck("X11 source", x11, "the X server with the XTest client");
    std::printf(" %.0f Hz a mouse, %.0f packets/s, runs of %.0f s:\n", kLiveRate, kLiveRate * kMice, kLiveSeconds);
    PrintBeside("rate reached", Format("%s (%ld late)", Rate(kernelLive).c_str(), kernelLive.late),
                Format("%s (%ld late)", Rate(x11Live).c_str(), x11Live.late));
    PrintBeside("Mistrel's CPU per packet", Microseconds(kernelLive.cpu), Microseconds(x11Live.cpu));
    PrintReference("kernel / X11, as fast as taken", Format("%.2f", Median(kernel.cpu) / Median(x11.cpu)));
    PrintReference(Format("kernel / X11, at %.0f Hz", kLiveRate), Format("%.2f", Median(kernelLive.cpu) / Median(x11Live.cpu)));
}

}  // namespace

void RunKernelSection(const BenchOptions& options, Failures& failures) {
    // Each Mistrel under the preload in a testbed of its own: the X11 source's has no node.
    KernelMiceProcess kernelMice(options.kernelMice, kMice), noMice(options.kernelMice, 0);
    MistrelRun kernelRun(options.program, 1, kernelMice.Launcher());
    MistrelRun x11Run(options.program, kMice, noMice.Launcher());

    const Send kernel = [&](long frames, double hz) { return kernelMice.Send(frames, hz); };
    const Send x11 = [&](long frames, double hz) {
        PacedStream stream(XTestStreamMice(x11Run.Display(), x11Run.Mice().DeviceIds()), hz, frames * kMice, Roam);
        const PacedStream::Result result = stream.Finish();
        if (!x11Run.Window().CaughtUp(std::chrono::milliseconds(1)))
            throw std::runtime_error("Mistrel did not catch up with the stream within 120 s");
        return result;
    };
    // A frame from each mouse first, which only a Mistrel that reads the kernel's mice takes.
    try {
        kernelMice.Send(1, 0);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Mistrel did not read the mock mice within 10 s (a build without kernel mode?)");
    }
    const pid_t kernelReader = kernelRun.Mistrel().Pid(), x11Reader = x11Run.Mistrel().Pid();
    Figures kernelFlat, x11Flat, kernelLive, x11Live;
    for (int run = 0; run < kRuns; ++run) {
        Measure(kernel, kernelReader, kernelMice.Pid(), kFlatOutFrames, 0, kernelFlat);
        Measure(x11, x11Reader, 0, kFlatOutFrames, 0, x11Flat);
    }
    for (int run = 0; run < kRuns; ++run) {
        Measure(kernel, kernelReader, 0, static_cast<long>(kLiveRate * kLiveSeconds), kLiveRate, kernelLive);
        Measure(x11, x11Reader, 0, static_cast<long>(kLiveRate * kLiveSeconds), kLiveRate, x11Live);
    }
    if (std::string failure = kernelRun.Finish(kMice + kernelFlat.packets + kernelLive.packets); !failure.empty())
        failures.push_back("kernel: the Mistrel reading the kernel's mice: " + failure);
    if (std::string failure = x11Run.Finish(x11Flat.packets + x11Live.packets); !failure.empty())
        failures.push_back("kernel: the Mistrel reading X11's mice: " + failure);
    Print(kernelFlat, x11Flat, kernelLive, x11Live);
}
