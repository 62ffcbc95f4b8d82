// The outputs written out by the event loop when due.
#include "idle_flush.h"

#include <algorithm>
#include <vector>

namespace {

// Never destroyed: the log is closed, and removed, as late as the program's exit.
std::vector<HeldOutput*>& Outputs() {
    static auto* outputs = new std::vector<HeldOutput*>;
    return *outputs;
}

}  // namespace

void AddIdleFlush(HeldOutput& output) {
    if (std::find(Outputs().begin(), Outputs().end(), &output) == Outputs().end()) Outputs().push_back(&output);
}

void RemoveIdleFlush(HeldOutput& output) { std::erase(Outputs(), &output); }

std::optional<std::chrono::steady_clock::time_point> IdleFlushDue() {
    std::optional<std::chrono::steady_clock::time_point> first;
    for (auto* output : Outputs())
        if (auto due = output->WriteDue(); due && (!first || *due < *first)) first = due;
    return first;
}

void IdleFlush(std::chrono::steady_clock::time_point now) {
    for (auto* output : Outputs())
        if (auto due = output->WriteDue(); due && *due <= now) output->WriteHeld();
}
