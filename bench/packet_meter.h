// Counts the packets as the program adds their records to its memo and, at chosen counts,
// notes the wall clock, the CPU time of the program's thread and the heap in use.
#pragma once

#include <functional>
#include <map>
#include <vector>

class TMemo;

class PacketMeter {
public:
    struct Sample {
        double wall = 0;  // seconds
        double cpu = 0;   // seconds of the program's thread
        double heap = 0;  // bytes allocated and not freed
    };
    // Samples taken when a count is reached, and again when the program goes on after onCount.
    struct Checkpoint {
        Sample reached, resumed;
    };

    // Takes a checkpoint now (count 0) and at each of these packet counts, calling onCount with
    // the count between its two samples. All of it happens on the program's thread.
    PacketMeter(TMemo& memo, const std::vector<long>& counts, std::function<void(long count)> onCount);

    long Count() const { return count_; }
    // The checkpoint at a count given to the constructor, or at 0.
    const Checkpoint& At(long count) const { return checkpoints_.at(count); }

private:
    void Counted();
    static Sample Take();

    long count_ = 0;
    std::map<long, Checkpoint> checkpoints_;
    std::function<void(long)> onCount_;
};
