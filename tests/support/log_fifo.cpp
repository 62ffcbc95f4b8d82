// A FIFO read by the test, with the smallest pipe the system allows.
#include "log_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

LogFifo::LogFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || fcntl(fd_, F_SETPIPE_SZ, 4096) < 0) throw std::runtime_error("the FIFO cannot be opened for reading");
}

LogFifo::~LogFifo() { close(fd_); }

const std::string& LogFifo::Read(std::size_t bytes, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (read_.size() < bytes) {
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            read_.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0 && bytes == kUntilClosed) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Once the writer has gone, poll reports a hang-up at once: wait a little then.
        pollfd readable{fd_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) > 0 && !(readable.revents & POLLIN)) usleep(10'000);
    }
    return read_;
}
