// Instructions per packet, counted by valgrind's callgrind: the same count on every run, however
// busy the machine. Mistrel on Xvfb and the floor client take one paced stream at once, and
// Mistrel on a headless sway, its output at scale 1 and then at scale 2, a stream at the same pace
// from a seat's virtual pointer, at a rate that each handles packet by packet even under valgrind.
// Each is run with two stream lengths, and the figure is the difference over the packets between
// them, so that start-up (fontconfig's above all, which depends on the fonts installed) and the
// ending drop out. The instructions are split by ELF object into the client's own code, the
// display protocol's libraries, the text's, and the C and C++ runtime; then the functions of
// Mistrel that run the most a packet.
#include "callgrind_profile.h"
#include "mistrel_run.h"
#include "process_meter.h"
#include "sections.h"
#include "sway_mistrel.h"
#include "xtest_stream_mice.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// A packet every 40 ms: more than a frame apart, so that every packet has a paint of its own,
// with room for valgrind's slowness on a busy machine.
constexpr double kRate = 25;
constexpr long kLengths[] = {100, 300};  // packets in the short run and the long one
constexpr int kTopFunctions = 12;
// Busier than this during the stream, a client under valgrind may have read packets together.
constexpr double kMostBusy = 0.5;
constexpr const char* kProfile = "callgrind.out";

const std::vector<std::string> kCallgrind = {"valgrind", "--tool=callgrind", std::string("--callgrind-out-file=") + kProfile};

std::vector<std::string> UnderCallgrind(const std::string& program) {
    std::vector<std::string> command = kCallgrind;
    command.push_back(program);
    return command;
}

enum Client { kX11, kFloor, kWayland, kWaylandScaleTwo, kClients };
constexpr const char* kClientNames[kClients] = {"Mistrel on X11", "floor client", "Mistrel on Wayland", "Wayland at scale 2"};

// A run's profile of each client, and how busy each was while the stream ran.
struct Run {
    InstructionProfile profiles[kClients];
    double busy[kClients] = {};
};

// The share of the stream's time the processes ran or waited to run.
class BusyMeter {
public:
    explicit BusyMeter(pid_t pid) : pid_(pid), start_(Used()) {}
    double Share(double seconds) const { return seconds > 0 ? (Used() - start_) / seconds : 0; }

private:
    double Used() const { return CpuSeconds(pid_) + ReadySeconds(pid_); }
    pid_t pid_;
    double start_;
};

void RunX11(const BenchOptions& options, long packets, Run& run, Failures& failures) {
    MistrelRun mistrel(options.program, 1, kCallgrind);
    TempDirectory floorDirectory;
    ChildProcess floor(UnderCallgrind(options.floorClient), floorDirectory.Path(), mistrel.Display(), ChildProcess::Output::Files);
    const std::vector<pid_t> pids = {mistrel.Mistrel().Pid(), floor.Pid()};
    if (!WaitUntilIdle(pids) || floor.Wait(std::chrono::seconds(0))) throw std::runtime_error("the floor client did not start under valgrind");
    const BusyMeter mistrelBusy(pids[0]), floorBusy(pids[1]);
    PacedStream stream(XTestStreamMice(mistrel.Display(), mistrel.Mice().DeviceIds()), kRate, packets, Roam);
    const PacedStream::Result result = stream.Finish();
    if (result.packets != packets) throw std::runtime_error("the paced stream did not send every packet");
    run.busy[kX11] = mistrelBusy.Share(result.seconds);
    run.busy[kFloor] = floorBusy.Share(result.seconds);
    if (!WaitUntilIdle(pids)) throw std::runtime_error("the clients under valgrind did not catch up with the stream within 120 s");

    floor.Signal(SIGTERM);
    if (floor.Wait(std::chrono::seconds(120)) != 0) throw std::runtime_error("the floor client under valgrind did not end cleanly at SIGTERM");
    if (long records = Records(floorDirectory.File("log.txt")); records != packets)
        failures.push_back(Format("instructions: the floor client logged %ld records of %ld packets sent", records, packets));
    if (std::string failure = mistrel.Finish(packets); !failure.empty()) failures.push_back("instructions: Mistrel on X11: " + failure);
    run.profiles[kX11] = InstructionProfile::Read(mistrel.File(kProfile));
    run.profiles[kFloor] = InstructionProfile::Read(floorDirectory.File(kProfile));
}

void RunWayland(const BenchOptions& options, int scale, long packets, Run& run, Failures& failures) {
    const Client client = scale == 1 ? kWayland : kWaylandScaleTwo;
    SwayMistrel mistrel(options.program, scale, kCallgrind);
    const pid_t pid = mistrel.Mistrel().Pid();
    if (!WaitUntilIdle({pid})) throw std::runtime_error("Mistrel on sway under valgrind did not settle within 120 s");
    const long before = Records(mistrel.LogPath());
    const BusyMeter busy(pid);
    PacedStream stream(mistrel.StreamMouse(), kRate, packets, Roam);
    const PacedStream::Result result = stream.Finish();
    if (result.packets != packets) throw std::runtime_error("the paced stream on sway did not send every packet");
    run.busy[client] = busy.Share(result.seconds);
    if (!WaitUntilIdle({pid})) throw std::runtime_error("Mistrel on sway under valgrind did not catch up with the stream within 120 s");
    if (long recorded = SettledRecords(mistrel.LogPath(), before + packets) - before; recorded != packets)
        failures.push_back(Format("instructions: Mistrel on sway at scale %d recorded %ld of %ld packets", scale, recorded, packets));
    if (std::string failure = mistrel.Finish(); !failure.empty()) failures.push_back(Format("instructions at scale %d: ", scale) + failure);
    run.profiles[client] = InstructionProfile::Read(mistrel.File(kProfile));
}

std::string Count(double instructions) {
    const long whole = std::lround(instructions);
    std::string digits = std::to_string(std::abs(whole)), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return (whole < 0 ? "-" : "") + grouped;
}

void PrintRow(const std::string& what, const std::string (&values)[kClients]) {
    std::printf("  %-34s %-20s %-20s %-20s %s\n", what.c_str(), values[kX11].c_str(), values[kFloor].c_str(), values[kWayland].c_str(),
                values[kWaylandScaleTwo].c_str());
}

// The functions that run the most a packet, their own instructions, with the objects they are in.
void PrintTopFunctions(const std::string& client, const InstructionProfile& perPacket) {
    std::vector<std::pair<double, std::string>> functions;
    for (const auto& [name, cost] : perPacket.Functions()) functions.emplace_back(cost.instructions, name);
    std::sort(functions.rbegin(), functions.rend());
    std::printf(" %s, the functions that run the most instructions a packet themselves:\n", client.c_str());
    for (int i = 0; i < kTopFunctions && i < static_cast<int>(functions.size()); ++i) {
        std::string name = functions[static_cast<std::size_t>(i)].second;
        // The object's file name is enough to tell it.
        const std::size_t open = name.rfind(" [");
        const std::size_t slash = name.rfind('/');
        if (open != std::string::npos && slash != std::string::npos && slash > open) name = name.substr(0, open + 2) + name.substr(slash + 1);
        if (name.size() > 100) name = name.substr(0, 97) + "...";
        std::printf("  %10s  %s\n", Count(functions[static_cast<std::size_t>(i)].first).c_str(), name.c_str());
    }
}

}  // namespace

void RunInstructionSection(const BenchOptions& options, Failures& failures) {
    Run runs[2];
    for (int r = 0; r < 2; ++r) {
        RunX11(options, kLengths[r], runs[r], failures);
        RunWayland(options, 1, kLengths[r], runs[r], failures);
        RunWayland(options, 2, kLengths[r], runs[r], failures);
    }
    const long packets = kLengths[1] - kLengths[0];
    const std::string programs[kClients] = {options.program, options.floorClient, options.program, options.program};
    InstructionProfile perPacket[kClients];
    for (int c = 0; c < kClients; ++c) perPacket[c] = runs[1].profiles[c].PerPacketSince(runs[0].profiles[c], packets);

    std::printf("Instructions per packet, counted by valgrind's callgrind in user space (the client's own, not the\n");
    std::printf("server's nor the kernel's; the same count on every run, however busy the machine). One mouse at %.0f\n", kRate);
    std::printf("packets/s, each packet at its absolute deadline: Mistrel on Xvfb and the floor client take one stream\n");
    std::printf("at once (XTest), Mistrel on a headless sway in seat mode one from a seat's virtual pointer, with sway's\n");
    std::printf("output at scale 1 and then at scale 2. Each runs a stream of %ld packets and one of %ld, under valgrind;\n", kLengths[0],
                kLengths[1]);
    std::printf("the figure is the difference over the %ld packets between, so that start-up and ending drop out.\n", packets);
    std::printf("Split by ELF object, each function's own:\n");
    std::string row[kClients];
    for (int c = 0; c < kClients; ++c) row[c] = kClientNames[c];
    PrintRow("", row);
    for (int c = 0; c < kClients; ++c) row[c] = Count(perPacket[c].Total());
    PrintRow("instructions per packet", row);
    const std::pair<CodeGroup, const char*> groups[] = {
        {CodeGroup::Own, " the client's own code"},
        {CodeGroup::Display, " Xlib, XCB, libwayland, libdecor"},
        {CodeGroup::Text, " text: Xft, FreeType, fontconfig.."},
        {CodeGroup::Runtime, " C and C++ runtime"},
        {CodeGroup::Other, " other libraries"},
    };
    for (const auto& [group, name] : groups) {
        for (int c = 0; c < kClients; ++c) row[c] = Count(perPacket[c].Group(group, programs[c]));
        PrintRow(name, row);
    }
    for (int c = 0; c < kClients; ++c) row[c] = Format("%.0f%% / %.0f%%", runs[0].busy[c] * 100, runs[1].busy[c] * 100);
    PrintRow("busy, short / long stream", row);
    PrintReference("Mistrel on X11 / floor client", Format("%.2f", perPacket[kX11].Total() / perPacket[kFloor].Total()));
    PrintReference("Mistrel, Wayland / X11", Format("%.2f", perPacket[kWayland].Total() / perPacket[kX11].Total()));
    PrintReference("Mistrel on Wayland, scale 2 / 1", Format("%.2f", perPacket[kWaylandScaleTwo].Total() / perPacket[kWayland].Total()));
    for (int c = 0; c < kClients; ++c)
        if (std::max(runs[0].busy[c], runs[1].busy[c]) > kMostBusy)
            std::printf("  %s was busy more than %.0f%% of a stream: it may have read packets together, and counted fewer a packet\n",
                        kClientNames[c], kMostBusy * 100);
    PrintTopFunctions("Mistrel on X11", perPacket[kX11]);
    PrintTopFunctions("Mistrel on Wayland", perPacket[kWayland]);
    PrintTopFunctions("Mistrel on Wayland at scale 2", perPacket[kWaylandScaleTwo]);
}
