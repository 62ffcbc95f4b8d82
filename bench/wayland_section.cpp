// Live rates on Wayland: Mistrel on a headless sway in seat mode, its one mouse a virtual pointer
// on seat0, at 1,000 and then 4,000 frames a second; beside it a Mistrel on Xvfb taking the same
// rates from one mouse through XTest, run for run in turn. The rate reached in records a second,
// the records lost, and the whole-process CPU per packet of Mistrel and of its server.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "headless_sway.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "reference_record.h"
#include "seat_stream_mice.h"
#include "sections.h"
#include "virtual_seat_devices.h"
#include "xtest_stream_mice.h"

namespace {

constexpr double kRates[] = {1000, 4000};  // packets a second from the one mouse
constexpr int kRuns = 3;
constexpr double kRunSeconds = 3;
constexpr const char* kSeat = "seat0";
// Mistrel writes what it recorded to log.txt within a second.
constexpr auto kLogDelay = std::chrono::seconds(1);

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

// The records in the log once what Mistrel recorded is all written: as soon as they are expected
// records, else once the count has not moved for longer than Mistrel takes to write.
long SettledRecords(const std::string& log, long expected) {
    long records = Records(log);
    auto still = std::chrono::steady_clock::now();
    while (records != expected && std::chrono::steady_clock::now() - still < 2 * kLogDelay) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (long now = Records(log); now != records) records = now, still = std::chrono::steady_clock::now();
    }
    return records;
}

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

// Clicks on the window with the seat's pointer until the log holds the click's release, as mouse
// 1: the seat's keyboard focus is on the window, and Mistrel reads the seat's pointer.
void Focus(VirtualSeatDevices& devices, const std::string& log, ChildProcess& mistrel) {
    RAWMOUSE release{};
    release.usButtonFlags = RI_MOUSE_LEFT_BUTTON_UP;
    std::string record = ReferenceRecord(1, release);
    record.resize(record.size() - 2);  // the log ends it in CR CR LF
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (mistrel.Wait(std::chrono::seconds(0))) throw std::runtime_error("Mistrel on sway ended before its window took a click");
        devices.Click(kSeat);
        const auto written = std::chrono::steady_clock::now() + 2 * kLogDelay;
        while (std::chrono::steady_clock::now() < written) {
            if (ReadFile(log).find(record) != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    throw std::runtime_error("Mistrel on sway did not record a click on its window within 60 s (does it read the kernel's mice?)");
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
    HeadlessSway sway;
    VirtualSeatDevices devices(sway.SocketPath());
    devices.AddTo(kSeat);
    TempDirectory directory;
    ChildProcess mistrel({options.program}, directory.Path(), "", ChildProcess::Output::Files, sway.SocketPath());
    const Side wayland{mistrel.Pid(), sway.Pid(), directory.File("log.txt"), SeatStreamMouse(sway.SocketPath(), kSeat)};
    Focus(devices, wayland.log, mistrel);
    MistrelRun x11Run(options.program, 1);
    const Side x11{x11Run.Mistrel().Pid(), x11Run.ServerPid(), x11Run.LogPath(),
                   XTestStreamMice(x11Run.Display(), x11Run.Mice().DeviceIds())};
    // What the click and its moves recorded is written before the first run counts the log.
    SettledRecords(wayland.log, -1);

    std::printf("Wayland: Mistrel on a headless sway (no XWayland) in seat mode, its one mouse a virtual pointer on\n");
    std::printf("%s (a relative motion and a frame a packet, each at its absolute deadline, from a process of its own),\n", kSeat);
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
    const long waylandRecords = Records(wayland.log);
    if (!sway.Command("[app_id=\"org.mistrel.Mistrel\"] kill")) failures.push_back("wayland: sway did not close Mistrel's window");
    if (auto status = mistrel.Wait(std::chrono::seconds(120)); status != 0)
        failures.push_back("wayland: Mistrel on sway did not exit 0 once its window was closed; its standard error: " +
                           ReadFile(directory.File("stderr.txt")));
    else if (long records = Records(wayland.log); records != waylandRecords)
        failures.push_back(Format("wayland: log.txt on sway held %ld records after the runs, %ld at the end", waylandRecords, records));
    if (std::string failure = x11Run.Finish(x11Sent); !failure.empty()) failures.push_back("wayland: the Mistrel on Xvfb: " + failure);
}
