// Sampling the clocks and the heap from inside the memo's text-changed hook.
#include "packet_meter.h"

#include "controls.h"

#include <malloc.h>
#include <time.h>

namespace {

double Seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

PacketMeter::PacketMeter(TMemo& memo, const std::vector<long>& counts, std::function<void(long)> onCount) : onCount_(std::move(onCount)) {
    checkpoints_[0].reached = checkpoints_[0].resumed = Take();
    for (long count : counts) checkpoints_[count] = {};
    // The memo's own hook repaints it; the meter comes after it, once per record added.
    memo.OnTextChanged = [this, repaint = memo.OnTextChanged](TControl& control) {
        repaint(control);
        Counted();
    };
}

void PacketMeter::Counted() {
    long count = ++count_;
    auto checkpoint = checkpoints_.find(count);
    if (checkpoint == checkpoints_.end()) return;
    checkpoint->second.reached = Take();
    onCount_(count);
    checkpoint->second.resumed = Take();
}

PacketMeter::Sample PacketMeter::Take() {
    Sample sample;
    sample.wall = Seconds(CLOCK_MONOTONIC);
    struct mallinfo2 heap = mallinfo2();
    sample.heap = static_cast<double>(heap.uordblks + heap.hblkhd);
    sample.cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    return sample;
}
