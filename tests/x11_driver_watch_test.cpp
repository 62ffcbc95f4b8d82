// The X11 event loop's watched descriptors (the kernel's mice): a batch that leaves more is read
// again at once, without waiting for its descriptor or the X connection to become readable.
#include <gtest/gtest.h>

#include "x11_driver.h"
#include "xvfb.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WatchingDriver : public X11Driver {
public:
    WatchingDriver(int fd, std::function<bool()> ready) : fd_(fd), ready_(std::move(ready)) {}
    void Initialize(TApplication& application) override {
        X11Driver::Initialize(application);
        Watch(fd_, ready_);
    }

private:
    int fd_;
    std::function<bool()> ready_;
};

TEST(X11DriverWatch, ABatchThatLeavesMoreIsReadAgainWithoutWaiting) {
    Xvfb xvfb;
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
    TApplication application;
    // Each batch empties the descriptor and says that more is left, as when libevdev holds
    // events it has read, until the third; a byte from the watchdog ends the loop too.
    std::string read;
    int batches = 0;
    WatchingDriver driver(pipeEnds[0], [&] {
        char byte;
        while (::read(pipeEnds[0], &byte, 1) == 1) read += byte;
        if (++batches == 3 || read.find('w') != std::string::npos) application.Terminate();
        return !application.Terminated();
    });
    driver.Initialize(application);
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);

    // Should the loop wait instead, the watchdog wakes it after a generous bound.
    std::mutex mutex;
    std::condition_variable condition;
    bool ended = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!condition.wait_for(lock, 20s, [&] { return ended; })) {
            EXPECT_EQ(write(pipeEnds[1], "w", 1), 1);
        }
    });
    driver.Run(application);
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    condition.notify_one();
    watchdog.join();
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(read, "x") << "the loop waited with more left";
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
