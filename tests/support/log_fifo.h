// log.txt as a FIFO whose reader is the test: opened before the writer, so that the writer's open
// (which never waits) finds a reader, and holding one page, so that a few records fill it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class LogFifo {
public:
    explicit LogFifo(const std::string& path);
    ~LogFifo();
    LogFifo(const LogFifo&) = delete;
    LogFifo& operator=(const LogFifo&) = delete;

    static constexpr std::size_t kUntilClosed = static_cast<std::size_t>(-1);
    // Reads until `bytes` have come in all, or, by default, until the writer has closed the FIFO;
    // gives up after timeout. Returns everything read so far.
    const std::string& Read(std::size_t bytes = kUntilClosed, std::chrono::seconds timeout = std::chrono::seconds(30));

private:
    int fd_ = -1;
    std::string read_;
};
