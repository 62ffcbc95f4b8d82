// The Windows build: its benchmark program, run by wine64 on a private Xvfb, prints its own
// figures (its memo's cost per packet at a live rate, at the start and after 100,000 lines).
#include "child_process.h"
#include "program_process.h"
#include "sections.h"
#include "xvfb.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

void RunWindowsSection(const BenchOptions& options, Failures& failures) {
    if (options.windowsProgram.empty() || options.wine.empty())
        throw std::runtime_error("no Windows program or no wine64 given (--windows-program, --wine; scripts/bench.sh gives both)");
    // Wine keeps its state in the prefix; without one it would make one in the home directory.
    if (!std::getenv("WINEPREFIX")) throw std::runtime_error("WINEPREFIX is not set (scripts/bench.sh sets it)");
    Xvfb xvfb;
    TempDirectory directory;
    std::fflush(stdout);
    ChildProcess program({options.wine, options.windowsProgram}, directory.Path(), xvfb.Display(), ChildProcess::Output::Inherit);
    auto status = program.Wait(std::chrono::seconds(600));
    // Wine's server and its desktop process outlive the program; they go before the X server.
    const std::string wineserver = (std::filesystem::path(options.wine).parent_path() / "wineserver").string();
    ChildProcess({wineserver, "-k"}, directory.Path(), xvfb.Display(), ChildProcess::Output::Inherit).Wait(std::chrono::seconds(30));
    if (!status) failures.push_back("windows: the Windows program did not end within 600 s");
    else if (*status != 0) failures.push_back("windows: the Windows program ended with exit status " + std::to_string(*status));
}
