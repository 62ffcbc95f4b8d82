// The benchmark's sections; each runs on servers and processes of its own, prints its figures
// and adds to failures what went wrong. A section throws std::runtime_error when it cannot go on.
#pragma once

#include "report.h"

#include <string>

struct BenchOptions {
    std::string program;         // the Mistrel executable measured
    std::string floorClient;     // the floor client's executable
    std::string latencyFloorClient;  // the latency section's floor client
    std::string kernelMice;      // the kernel section's mice (mistrel_kernel_mice)
    std::string windowsProgram;  // the Windows build's benchmark program, run by wine
    std::string wine;            // wine64
};

void RunBurstSection(const BenchOptions& options, Failures& failures);
void RunBacklogSection(const BenchOptions& options, Failures& failures);
void RunLiveSection(const BenchOptions& options, Failures& failures);
void RunLatencySection(const BenchOptions& options, Failures& failures);
void RunKernelSection(const BenchOptions& options, Failures& failures);
void RunWaylandSection(const BenchOptions& options, Failures& failures);
void RunInstructionSection(const BenchOptions& options, Failures& failures);
void RunWindowsSection(const BenchOptions& options, Failures& failures);
