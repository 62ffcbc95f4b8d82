// A program the benchmark runs as a process of its own, on the benchmark's display.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    // Where the process's standard output and error go: to stdout.txt and stderr.txt in its
    // directory, its output to /dev/null (errors to the benchmark's), or both to the benchmark's.
    enum class Output { Files, DiscardOutput, Inherit };

    // Starts argv[0] (searched in PATH when it has no slash) with the rest as its arguments,
    // in directory, with DISPLAY set to display and WAYLAND_DISPLAY to wayland, a compositor's
    // socket (each unset when empty: Mistrel takes a compositor it is given over the X server).
    ChildProcess(const std::vector<std::string>& argv, const std::string& directory, const std::string& display, Output output,
                 const std::string& wayland = "");
    // Kills the process if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;
    // The exit status once the process has ended (128 + the signal when a signal ended it), or
    // nothing if it is still running after timeout.
    std::optional<int> Wait(std::chrono::seconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};
