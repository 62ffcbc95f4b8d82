// A file written through a non-blocking descriptor, with a bounded queue for what it does not take
// at once, so that a log that is a FIFO or pipe never stops the program.
#include "descriptor_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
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

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0) {
        pipe_ = S_ISFIFO(status.st_mode);
        regular_ = S_ISREG(status.st_mode);
    }
}

DescriptorOutput::~DescriptorOutput() {
    SetWaiting(false);
    if (fd_ >= 0) close(fd_);
}

std::span<DescriptorOutput* const> DescriptorOutput::Waiting() { return WaitingFiles(); }

bool DescriptorOutput::Write(std::string_view records, std::span<const std::size_t> ends) {
    if (failed_) return false;
    const std::size_t queued = queue_.size() - queueStart_;
    if (queued + records.size() > kQueueLimit) return false;
    for (std::size_t end : ends) ends_.push_back(written_ + queued + end);
    queue_.append(records);
    WriteQueued();
    return !failed_;
}

void DescriptorOutput::WriteQueued() {
    while (!failed_ && queueStart_ < queue_.size()) {
        ssize_t written = write(fd_, queue_.data() + queueStart_, NextWrite());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) Fail();
            break;
        }
        queueStart_ += static_cast<std::size_t>(written);
        written_ += static_cast<std::size_t>(written);
        for (; !ends_.empty() && ends_.front() <= written_; ends_.pop_front()) wholeRecords_ = ends_.front();
    }
    if (failed_ || queueStart_ == queue_.size()) {
        queue_.clear();
        queueStart_ = 0;
        ends_.clear();
        SetWaiting(false);
        return;
    }
    SetWaiting(true);
    if (queueStart_ >= kQueueLimit / 2) {
        // What has been written goes, so that the queue does not grow past its limit.
        queue_.erase(0, queueStart_);
        queueStart_ = 0;
    }
}

// A pipe is offered the queued records that fit in PIPE_BUF bytes, which it takes whole or not at
// all, so that it never holds part of a record (a longer record can only go in parts). Anything
// else is offered the whole queue.
std::size_t DescriptorOutput::NextWrite() const {
    if (!pipe_) return queue_.size() - queueStart_;
    std::uint64_t size = ends_.front() - written_;
    for (std::uint64_t end : ends_) {
        if (end - written_ > PIPE_BUF) break;
        size = end - written_;
    }
    return static_cast<std::size_t>(size);
}

void DescriptorOutput::Fail() {
    failed_ = true;
    if (regular_ && written_ > wholeRecords_) {
        // Nothing more can be done when the file cannot be cut back either.
        [[maybe_unused]] int cut = ftruncate(fd_, static_cast<off_t>(wholeRecords_));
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
