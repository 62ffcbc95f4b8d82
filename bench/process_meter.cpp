// Reading /proc/PID: the schedstat of each thread, statm, and the state in stat.
#include "process_meter.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string ProcPath(pid_t pid) { return "/proc/" + std::to_string(pid); }

// Whether the process's main thread is running or waiting for a core.
bool Runnable(pid_t pid) {
    std::ifstream stat(ProcPath(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses and may hold spaces.
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R';
}

// A field of schedstat (0: nanoseconds run, 1: nanoseconds waited for a core), summed over
// the process's threads, in seconds.
double ScheduledSeconds(pid_t pid, int field) {
    double nanoseconds = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double values[2] = {};
        if (schedstat >> values[0] >> values[1]) nanoseconds += values[field];
    }
    return nanoseconds * 1e-9;
}

}  // namespace

double CpuSeconds(pid_t pid) { return ScheduledSeconds(pid, 0); }

double ReadySeconds(pid_t pid) { return ScheduledSeconds(pid, 1); }

long RssBytes(pid_t pid) {
    std::ifstream statm(ProcPath(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

bool WaitUntilIdle(const std::vector<pid_t>& pids, std::chrono::seconds timeout) {
    // Three quiet looks in a row, 20 ms apart, make a process idle.
    constexpr int kQuietLooks = 3;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<double> before(pids.size(), -1);
    for (int quiet = 0; quiet < kQuietLooks;) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bool idle = true;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            double now = CpuSeconds(pids[i]);
            if (now != before[i] || Runnable(pids[i])) idle = false;
            before[i] = now;
        }
        quiet = idle ? quiet + 1 : 0;
    }
    return true;
}
