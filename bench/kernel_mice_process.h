// The kernel section's mice: mistrel_kernel_mice, run under umockdev-wrapper as a process of its
// own and driven through pipes. A program started after Launcher() runs under the same preload
// and reads the mice.
#pragma once

#include "paced_stream.h"

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

class KernelMiceProcess {
public:
    // Starts program with mice mouse nodes; throws std::runtime_error when it does not start.
    KernelMiceProcess(const std::string& program, int mice);
    // Ends it: its testbed goes with it.
    ~KernelMiceProcess();
    KernelMiceProcess(const KernelMiceProcess&) = delete;
    KernelMiceProcess& operator=(const KernelMiceProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Put before a command, runs it under umockdev's preload in this testbed.
    std::vector<std::string> Launcher() const { return {"umockdev-wrapper", "env", "UMOCKDEV_DIR=" + testbed_}; }
    // Sends frames from each mouse, hz a second from each (0: as fast as they are read), and
    // waits until every node has been read to the end; throws std::runtime_error when a node
    // goes unread for 10 s.
    PacedStream::Result Send(long frames, double hz);

private:
    pid_t pid_ = -1;
    std::FILE* commands_ = nullptr;
    std::FILE* answers_ = nullptr;
    std::string testbed_;  // its directory
};
