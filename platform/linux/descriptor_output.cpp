// A file written through a non-blocking descriptor, with a bounded queue for what it does not take
// at once, so that a log that is a FIFO or pipe never stops the program.
#include "descriptor_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace {

constexpr std::chrono::seconds kCloseWait{1};

// Never destroyed: a file may still be closed at the program's exit, after the statics are gone.
std::vector<DescriptorOutput*>& WaitingFiles() {
    static auto* files = new std::vector<DescriptorOutput*>;
    return *files;
}

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorOutput>(fd);
}

DescriptorOutput::~DescriptorOutput() {
    SetWaiting(false);
    if (fd_ >= 0) close(fd_);
}

std::span<DescriptorOutput* const> DescriptorOutput::Waiting() { return WaitingFiles(); }

bool DescriptorOutput::Write(const char* bytes, std::size_t size) {
    if (failed_) return false;
    if (queueStart_ == queue_.size()) {
        ssize_t written = write(fd_, bytes, size);
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            failed_ = true;
            return false;
        }
        written = std::max<ssize_t>(written, 0);
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (size == 0) return true;
    }
    if (queue_.size() - queueStart_ + size > kQueueLimit) return false;
    queue_.append(bytes, size);
    SetWaiting(true);
    WriteQueued();
    return !failed_;
}

void DescriptorOutput::WriteQueued() {
    while (!failed_ && queueStart_ < queue_.size()) {
        ssize_t written = write(fd_, queue_.data() + queueStart_, queue_.size() - queueStart_);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) failed_ = true;
            break;
        }
        queueStart_ += static_cast<std::size_t>(written);
    }
    if (failed_ || queueStart_ == queue_.size()) {
        queue_.clear();
        queueStart_ = 0;
        SetWaiting(false);
    } else if (queueStart_ >= kQueueLimit / 2) {
        // What has been written goes, so that the queue does not grow past its limit.
        queue_.erase(0, queueStart_);
        queueStart_ = 0;
    }
}

bool DescriptorOutput::Close() {
    const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
    WriteQueued();
    while (!queue_.empty()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd writable{fd_, POLLOUT, 0};
        poll(&writable, 1, static_cast<int>(left.count()));
        WriteQueued();
    }
    bool complete = queue_.empty() && !failed_;
    SetWaiting(false);
    if (close(fd_) != 0) complete = false;
    fd_ = -1;
    return complete;
}

void DescriptorOutput::SetWaiting(bool waiting) {
    auto& files = WaitingFiles();
    auto found = std::find(files.begin(), files.end(), this);
    if (waiting && found == files.end()) files.push_back(this);
    if (!waiting && found != files.end()) files.erase(found);
}
