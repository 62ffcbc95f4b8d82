// The reference peer, `xinput test-xi2 --root`, as a child process on the benchmark's display:
// it takes the same raw input and prints every event it gets, here to /dev/null.
#pragma once

#include <string>
#include <sys/types.h>

class PeerProcess {
public:
    // Starts the peer and returns once it has started up and waits for events.
    explicit PeerProcess(const std::string& display);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The CPU time the peer has used so far, in seconds.
    double CpuSeconds() const;
    // Waits until the peer has used no CPU time for a while: it has handled every event.
    void WaitUntilIdle() const;

private:
    pid_t pid_ = -1;
};
