// One benchmark run of Mistrel: a private Xvfb, the mice, and the built program started as a
// process of its own in a fresh directory, as a user starts it, its window up with the focus.
#pragma once

#include "bench_mice.h"
#include "child_process.h"
#include "mistrel_window.h"
#include "program_process.h"
#include "xvfb.h"

#include <string>
#include <vector>

class MistrelRun {
public:
    // Starts Xvfb, makes mice mice, starts program (after launcher, when given: a command that
    // runs it) and waits for its window; throws std::runtime_error when any of it fails.
    MistrelRun(const std::string& program, int mice, const std::vector<std::string>& launcher = {});

    const std::string& Display() const { return xvfb_.Display(); }
    BenchMice& Mice() { return mice_; }
    ChildProcess& Mistrel() { return mistrel_; }
    MistrelWindow& Window() { return window_; }
    std::string File(const std::string& name) const { return directory_.File(name); }
    std::string LogPath() const { return File("log.txt"); }
    // The X server's process id.
    pid_t ServerPid();

    // Closes the window as a user does and waits for Mistrel to end. Returns what went wrong,
    // empty when nothing did: an exit status but 0, or a log without exactly `packets` records.
    std::string Finish(long packets);

private:
    Xvfb xvfb_;
    BenchMice mice_;
    TempDirectory directory_;
    ChildProcess mistrel_;
    MistrelWindow window_;
};

// The records in a packet log: each ends in a line feed.
long Records(const std::string& path);
