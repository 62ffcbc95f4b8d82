// The memo's line store.
#include "memo_lines.h"

#include <stdexcept>

void TMemoLines::Add(const String& line) {
    if (ring_.size() < kCapacity) {
        ring_.push_back(line);
    } else {
        // The newest takes the place of the oldest, reusing its storage.
        ring_[oldest_] = line;
        oldest_ = (oldest_ + 1) % kCapacity;
    }
    ++added_;
    if (OnAdd) OnAdd();
}

const String& TMemoLines::operator[](int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("memo line " + std::to_string(index) + " is not kept");
    return ring_[(oldest_ + static_cast<std::size_t>(index)) % ring_.size()];
}
