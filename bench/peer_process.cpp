// Running xinput test-xi2 and reading its CPU time from /proc.
#include "peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

// The child sends its standard output to /dev/null, sets DISPLAY and replaces itself with xinput;
// the parent waits until the peer's CPU time stops growing, then checks that it has not already
// exited.
PeerProcess::PeerProcess(const std::string& display) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("xinput", "xinput", "test-xi2", "--root", nullptr);
        // Reached only when exec fails; status 127 then shows up through waitpid below.
        _exit(127);
    }
    WaitUntilIdle();
    int status = 0;
    // WNOHANG reaps a child that has already ended without blocking on one that is still running.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("xinput test-xi2 did not start (is the xinput package installed?)");
    }
}

PeerProcess::~PeerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

double PeerProcess::CpuSeconds() const {
    // The first figure of schedstat is the time spent running, in nanoseconds.
    std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
    // Stays 0 when the file cannot be read, such as once the process has gone.
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds * 1e-9;
}

void PeerProcess::WaitUntilIdle() const {
    double before = -1;
    // Samples the CPU time every 300 ms and stops at the first sample equal to the one before;
    // starting from -1 forces at least one sleep.
    for (double now = CpuSeconds(); now != before; now = CpuSeconds()) {
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}
