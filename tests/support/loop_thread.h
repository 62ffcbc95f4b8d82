// The program's event loop pumped on a thread of its own, for the tests that act as its user
// while a wait of the loop's (the error box's) holds the thread that pumps it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class LoopThread {
public:
    // Calls pump over and over, a moment apart, until Stop.
    explicit LoopThread(std::function<void()> pump);
    // Stops it, as Stop does.
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    // Returns once the thread has ended. A loop that a wait still holds after a generous while (a
    // box the test failed to close) is ended as the program is asked to end from outside: an
    // ending signal, which the loop takes from any thread, closes the main window and so ends
    // every wait. That is a failure of the test, not a hang.
    void Stop();

private:
    std::atomic<bool> stop_ = false;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};
