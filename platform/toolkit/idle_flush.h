// Output that the program holds back in memory and the event loop writes out when it falls due,
// also when nothing more comes: the log's buffer, so that the file can be followed as it grows.
#pragma once

#include <chrono>
#include <optional>

class HeldOutput {
public:
    // When what is held back is to be written at the latest; nothing while nothing is held.
    virtual std::optional<std::chrono::steady_clock::time_point> WriteDue() const = 0;
    virtual void WriteHeld() = 0;

protected:
    ~HeldOutput() = default;
};

// The outputs the event loop writes out when due, from when they are added until removed.
void AddIdleFlush(HeldOutput& output);
void RemoveIdleFlush(HeldOutput& output);
// When the first of them falls due; nothing when none holds anything.
std::optional<std::chrono::steady_clock::time_point> IdleFlushDue();
// Writes out those that are due at now.
void IdleFlush(std::chrono::steady_clock::time_point now);
