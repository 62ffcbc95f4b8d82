// The watched descriptors' batches and the one wait.
#include "loop_descriptors.h"

#include "descriptor_output.h"

#include <sys/ioctl.h>

#include <algorithm>

// FIONREAD gives the number of bytes waiting on fd; a failed ioctl counts as nothing unread.
bool Unread(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0;
}

bool LoopDescriptors::ReadWatched(const std::function<void()>& failed) {
    // When no watch is due, every watch gets a batch; otherwise only the due ones do.
    const bool all = std::none_of(watches_.begin(), watches_.end(), [](const Watched& watched) { return watched.due; });
    bool more = false;
    for (auto& watched : watches_) {
        if (!watched.due && !all) continue;
        // Cleared before the batch, so a batch that throws is left not due rather than retried at
        // once.
        watched.due = false;
        try {
            watched.due = watched.ready();
        } catch (...) {
            failed();
        }
        more = more || watched.due;
    }
    return more;
}

void LoopDescriptors::ReadEveryWatched() {
    for (auto& watched : watches_) watched.due = watched.ready();
}

LoopDescriptors::Woken LoopDescriptors::Wait(int connection, short connectionEvents, const EndingSignals& signals, bool forInput,
                                             std::optional<LoopSchedule::Clock::time_point> until) {
    // Without forInput, the connection's input and the watched descriptors ask for no events, so
    // their input does not end the wait.
    const short input = forInput ? POLLIN : 0;
    waitFds_.clear();
    // The connection sits at index 0 and the signals' pipe at 1, so the watches start at index 2;
    // the loops below rely on this order.
    waitFds_.push_back({connection, static_cast<short>(connectionEvents | input), 0});
    waitFds_.push_back({signals.Descriptor(), POLLIN, 0});
    for (auto& watched : watches_) waitFds_.push_back({watched.fd, input, 0});
    for (auto* output : DescriptorOutput::Waiting()) waitFds_.push_back({output->Descriptor(), POLLOUT, 0});
    timespec timeout{};
    if (until) {
        // A deadline already past gives a zero timeout, so ppoll returns at once; 1.5 s left gives
        // tv_sec 1 and tv_nsec 500000000.
        auto left = std::max(std::chrono::nanoseconds::zero(), *until - LoopSchedule::Clock::now());
        timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
    Woken woken;
    // A timeout (0) or a failure (-1) returns a Woken with nothing marked.
    if (ppoll(waitFds_.data(), waitFds_.size(), until ? &timeout : nullptr, nullptr) <= 0) return woken;
    woken.connection = waitFds_[0].revents;
    for (std::size_t i = 0; i < watches_.size(); ++i)
        if (waitFds_[2 + i].revents) woken.watched = watches_[i].due = true;
    // Writing a queue out may take its file off the list, so each is looked up afresh.
    for (std::size_t i = 2 + watches_.size(); i < waitFds_.size(); ++i)
        if (waitFds_[i].revents)
            for (auto* output : DescriptorOutput::Waiting())
                if (output->Descriptor() == waitFds_[i].fd) {
                    output->WriteQueued();
                    break;
                }
    return woken;
}
