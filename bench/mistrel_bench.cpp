// The benchmark: Mistrel as users run it, a process of its own on a private Xvfb, under bursts,
// a backlog, live rates beside a bare client and the reference peer, single motions timed to the
// screen, mice read from mock kernel devices, and live rates on a headless sway beside X11's; and
// the Windows build's memo under wine64.
// Prints every figure with its goal; exits 0 when it ran to the end, 1 when something failed
// (said on standard error).
//
// Usage: mistrel_bench [--program PATH] [--floor PATH] [--latency-floor PATH] [--kernel-mice PATH]
//                      [--windows-program PATH --wine PATH] [SECTION...]
//        sections: bursts backlog live latency kernel wayland instructions windows (all; windows when its
//        program is given)
#include "sections.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Section = void (*)(const BenchOptions&, Failures&);
const std::vector<std::pair<std::string, Section>> kSections = {
    {"bursts", RunBurstSection}, {"backlog", RunBacklogSection}, {"live", RunLiveSection},
    {"latency", RunLatencySection}, {"kernel", RunKernelSection}, {"wayland", RunWaylandSection},
    {"instructions", RunInstructionSection}, {"windows", RunWindowsSection},
};

int Usage() {
    std::fprintf(stderr, "usage: mistrel_bench [--program PATH] [--floor PATH] [--latency-floor PATH] [--kernel-mice PATH]\n"
                         "                     [--windows-program PATH --wine PATH] [SECTION...]\n");
    std::fprintf(stderr, "sections:");
    for (const auto& [name, run] : kSections) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, " (all by default; windows when its program is given)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options{MISTREL_PROGRAM, FLOOR_CLIENT, LATENCY_FLOOR_CLIENT, KERNEL_MICE, "", ""};
    const std::map<std::string, std::string*> paths = {{"--program", &options.program},
                                                       {"--floor", &options.floorClient},
                                                       {"--latency-floor", &options.latencyFloorClient},
                                                       {"--kernel-mice", &options.kernelMice},
                                                       {"--windows-program", &options.windowsProgram},
                                                       {"--wine", &options.wine}};
    std::vector<std::pair<std::string, Section>> chosen;
    for (int i = 1; i < argc; ++i) {
        auto path = paths.find(argv[i]);
        if (path != paths.end() && i + 1 < argc) {
            *path->second = argv[++i];
            continue;
        }
        bool known = false;
        for (const auto& section : kSections)
            if (section.first == argv[i]) chosen.push_back(section), known = true;
        if (!known) return Usage();
    }
    // By default every section runs; the Windows one when its program is given.
    if (chosen.empty())
        for (const auto& section : kSections)
            if (section.second != RunWindowsSection || !options.windowsProgram.empty()) chosen.push_back(section);
    // The programs run in directories of their own.
    for (std::string* path :
         {&options.program, &options.floorClient, &options.latencyFloorClient, &options.kernelMice, &options.windowsProgram, &options.wine})
        if (path->find('/') != std::string::npos) *path = std::filesystem::absolute(*path).string();
    // The figures appear as they are measured, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    std::ifstream loadAverage("/proc/loadavg");
    double load = 0;
    loadAverage >> load;
    std::printf("Mistrel benchmark of %s, on %u cores, load average %.2f at the start\n", options.program.c_str(),
                std::thread::hardware_concurrency(), load);

    Failures failures;
    for (const auto& [name, run] : chosen) {
        const auto start = std::chrono::steady_clock::now();
        std::printf("\n");
        try {
            run(options, failures);
        } catch (const std::exception& error) {
            failures.push_back(name + ": " + error.what());
        }
        std::printf(" (%s: %.0f s)\n", name.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (failures.empty()) return 0;
    std::fprintf(stderr, "\nmistrel_bench: FAILED:\n");
    for (const auto& failure : failures) std::fprintf(stderr, "  %s\n", failure.c_str());
    return 1;
}
