// Live rates on Wayland: Mistrel on a headless sway in seat mode, its one mouse a virtual pointer
// on seat0, at 1,000 and then 4,000 frames a second, with sway's output at scale 1 and on another
// sway at scale 2; beside them a Mistrel on Xvfb taking the same rates from one mouse through
// XTest, run for run in turn. The rate reached in records a second, the records lost, and the
// whole-process CPU per packet of Mistrel and of its server.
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
// The sides, in the order they are printed and run.
enum { kScaleOne, kScaleTwo, kX11 };

// Mistrel on one server, and how the stream there reaches it.
struct Side {
    std::string name;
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

// A figure of each side, in the sides' order.
void PrintRow(const std::string& what, const std::vector<std::string>& values) {
    std::string row = Format("  %-34s", what.c_str());
    for (const std::string& value : values) row += Format(" %-28s", value.c_str());
    row.erase(row.find_last_not_of(' ') + 1);
    std::printf("%s\n", row.c_str());
}

void PrintRow(const std::string& what, const std::vector<Figures>& figures, std::string (*figure)(const Figures&)) {
    std::vector<std::string> values;
    for (const Figures& side : figures) values.push_back(figure(side));
    PrintRow(what, values);
}

// Mistrel's CPU a packet on one side over another's, run for run.
std::string Ratio(const Figures& over, const Figures& under) {
    std::vector<double> ratios;
    for (std::size_t run = 0; run < over.cpu.size(); ++run) ratios.push_back(over.cpu[run] / under.cpu[run]);
    return Format("%.2f", Median(ratios));
}

void Print(double rate, const std::vector<Figures>& figures) {
    std::printf(" %.0f packets/s:\n", rate);
    PrintRow("rate reached", figures, [](const Figures& side) { return Format("%.0f records/s (%ld late)", Median(side.rate), side.late); });
    PrintRow("records lost", figures, [](const Figures& side) { return Format("%ld of %ld", side.lost, side.sent); });
    PrintRow("Mistrel's CPU per packet", figures, [](const Figures& side) { return Microseconds(side.cpu); });
    PrintRow("the server's CPU per packet", figures, [](const Figures& side) { return Microseconds(side.serverCpu); });
    PrintReference("Mistrel's CPU, Wayland / X11", Ratio(figures[kScaleOne], figures[kX11]));
    PrintReference("Mistrel's CPU, scale 2 / scale 1", Ratio(figures[kScaleTwo], figures[kScaleOne]));
}

}  // namespace

void RunWaylandSection(const BenchOptions& options, Failures& failures) {
    SwayMistrel swayOne(options.program, 1), swayTwo(options.program, 2);
    MistrelRun x11Run(options.program, 1);
    const std::vector<Side> sides = {
        {"Wayland (sway)", swayOne.Mistrel().Pid(), swayOne.ServerPid(), swayOne.LogPath(), swayOne.StreamMouse()},
        {"Wayland at scale 2", swayTwo.Mistrel().Pid(), swayTwo.ServerPid(), swayTwo.LogPath(), swayTwo.StreamMouse()},
        {"X11 (Xvfb)", x11Run.Mistrel().Pid(), x11Run.ServerPid(), x11Run.LogPath(), XTestStreamMice(x11Run.Display(), x11Run.Mice().DeviceIds())},
    };

    std::printf("Wayland: Mistrel on a headless sway (no XWayland) in seat mode, its one mouse a virtual pointer on\n");
    std::printf("seat0 (a relative motion and a frame a packet, each at its absolute deadline, from a process of its own),\n");
    std::printf("with sway's output at scale 1 and, on another sway, at scale 2, beside a Mistrel on Xvfb whose one\n");
    std::printf("mouse moves through XTest, the three run for run in turn. Records in log.txt a second of the stream,\n");
    std::printf("records lost (sent, not in log.txt), and whole-process CPU per packet (schedstat) of Mistrel and of\n");
    std::printf("its server, medians of %d runs of %.0f s:\n", kRuns, kRunSeconds);
    std::vector<std::string> names;
    for (const Side& side : sides) names.push_back(side.name);
    PrintRow("", names);
    long x11Sent = 0;
    bool lost[kX11] = {};  // on each sway, the sides before X11's
    for (double rate : kRates) {
        std::vector<Figures> figures(sides.size());
        for (int run = 0; run < kRuns; ++run)
            for (std::size_t side = 0; side < sides.size(); ++side) Measure(sides[side], rate, figures[side]);
        Print(rate, figures);
        x11Sent += figures[kX11].sent;
        for (int side : {kScaleOne, kScaleTwo}) lost[side] = lost[side] || figures[side].lost != 0;
    }

    SwayMistrel* const sways[] = {&swayOne, &swayTwo};
    for (int side : {kScaleOne, kScaleTwo}) {
        const std::string prefix = "wayland, " + sides[side].name + ": ";
        if (lost[side]) failures.push_back(prefix + "Mistrel did not record every packet sent");
        if (std::string failure = sways[side]->Finish(); !failure.empty()) failures.push_back(prefix + failure);
    }
    if (std::string failure = x11Run.Finish(x11Sent); !failure.empty()) failures.push_back("wayland: the Mistrel on Xvfb: " + failure);
}
