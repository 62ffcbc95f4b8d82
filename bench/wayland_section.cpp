// Live rates on Wayland: Mistrel on a headless sway in seat mode, its one mouse a virtual pointer
// on seat0, at 1,000 and then 4,000 frames a second; beside it a Mistrel on Xvfb taking the same
// rates from one mouse through XTest, run for run in turn. The rate reached in records a second,
// the records lost, and the whole-process CPU per packet of Mistrel and of its server.
#include <stdexcept>

#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"
#include "sway_mistrel.h"
#include "xtest_stream_mice.h"

namespace {

constexpr double kRates[] = {1000, 4000};  // packets a second from the one mouse
constexpr int kRuns = 3;
constexpr double kRunSeconds = 3;

// Mistrel on one server, and how the stream there reaches it.
struct Side {
    pid_t mistrel;
    pid_t server;
    std::string log;
    OpenStreamMice mouse;
};

struct Figures {
    std::vector<double> rate, cpu, serverCpu;  // records/s, s a packet, s a packet
    long sent = 0, lost = 0, late = 0;
};

void Measure(const Side& side, double rate, Figures& figures) {
    const long before = Records(side.log);
    const double cpu = CpuSeconds(side.mistrel), serverCpu = CpuSeconds(side.server);
    PacedStream stream(side.mouse, rate, static_cast<long>(rate * kRunSeconds), Roam);
    const PacedStream::Result result = stream.Finish();
    if (result.packets == 0) throw std::runtime_error("the paced stream sent nothing");
    // sway is never idle for long (it keeps a few milliseconds a second busy), so only Mistrel
    // is waited for; the server had taken the stream when it ended.
    if (!WaitUntilIdle({side.mistrel})) throw std::runtime_error("Mistrel did not catch up with the stream within 120 s");
    const long recorded = SettledRecords(side.log, before + result.packets) - before;
    const double packets = static_cast<double>(result.packets);
    figures.rate.push_back(static_cast<double>(recorded) / result.seconds);
    figures.cpu.push_back((CpuSeconds(side.mistrel) - cpu) / packets);
    figures.serverCpu.push_back((CpuSeconds(side.server) - serverCpu) / packets);
    figures.sent += result.packets;
    figures.lost += result.packets - recorded;
    figures.late += result.late;
}

std::string Microseconds(const std::vector<double>& seconds) { return Format("%6.2f us", Median(seconds) * 1e6); }

void Print(double rate, const Figures& wayland, const Figures& x11, const std::vector<double>& ratios) {
    std::printf(" %.0f packets/s:\n", rate);
    const auto reached = [](const Figures& figures) { return Format("%.0f records/s (%ld late)", Median(figures.rate), figures.late); };
    PrintBeside("rate reached", reached(wayland), reached(x11));
    const auto lost = [](const Figures& figures) { return Format("%ld of %ld", figures.lost, figures.sent); };
    PrintBeside("records lost", lost(wayland), lost(x11));
    PrintBeside("Mistrel's CPU per packet", Microseconds(wayland.cpu), Microseconds(x11.cpu));
    PrintBeside("the server's CPU per packet", Microseconds(wayland.serverCpu), Microseconds(x11.serverCpu));
    PrintReference("Mistrel's CPU, Wayland / X11", Format("%.2f", Median(ratios)));
}

}  // namespace

void RunWaylandSection(const BenchOptions& options, Failures& failures) {
    SwayMistrel sway(options.program);
    const Side wayland{sway.Mistrel().Pid(), sway.ServerPid(), sway.LogPath(), sway.StreamMouse()};
    MistrelRun x11Run(options.program, 1);
    const Side x11{x11Run.Mistrel().Pid(), x11Run.ServerPid(), x11Run.LogPath(),
                   XTestStreamMice(x11Run.Display(), x11Run.Mice().DeviceIds())};

    std::printf("Wayland: Mistrel on a headless sway (no XWayland) in seat mode, its one mouse a virtual pointer on\n");
    std::printf("seat0 (a relative motion and a frame a packet, each at its absolute deadline, from a process of its own),\n");
    std::printf("beside a Mistrel on Xvfb whose one mouse moves through XTest, the two run for run in turn. Records in\n");
    std::printf("log.txt a second of the stream, records lost (sent, not in log.txt), and whole-process CPU per packet\n");
    std::printf("(schedstat) of Mistrel and of its server, medians of %d runs of %.0f s:\n", kRuns, kRunSeconds);
    PrintBeside("", "Wayland (sway)", "X11 (Xvfb)");
    long x11Sent = 0;
    bool lost = false;
    for (double rate : kRates) {
        Figures waylandFigures, x11Figures;
        std::vector<double> ratios;
        for (int run = 0; run < kRuns; ++run) {
            Measure(wayland, rate, waylandFigures);
            Measure(x11, rate, x11Figures);
            ratios.push_back(waylandFigures.cpu.back() / x11Figures.cpu.back());
        }
        Print(rate, waylandFigures, x11Figures, ratios);
        x11Sent += x11Figures.sent;
        lost = lost || waylandFigures.lost != 0;
    }

    if (lost) failures.push_back("wayland: Mistrel on sway did not record every packet sent");
    if (std::string failure = sway.Finish(); !failure.empty()) failures.push_back("wayland: " + failure);
    if (std::string failure = x11Run.Finish(x11Sent); !failure.empty()) failures.push_back("wayland: the Mistrel on Xvfb: " + failure);
}
