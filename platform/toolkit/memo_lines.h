// The lines of a memo: the newest 1,000 entries, in a ring whose strings keep their storage, so
// memory stays flat however many lines are added.
#pragma once

#include "system.h"

#include <functional>
#include <vector>

class TMemoLines {
public:
    // The most entries kept: far more than a memo without scroll bars can ever show.
    static constexpr int kCapacity = 1000;

    // Appends one entry after the last one; when the store is full, the oldest entry goes.
    void Add(const String& line);
    // The number of entries kept.
    int Count() const { return static_cast<int>(ring_.size()); }
    // An entry kept, counted from the oldest (0) to the newest (Count() - 1).
    const String& operator[](int index) const;
    // The number of entries ever added, the ones no longer kept too: a painter that remembers it
    // knows which entries are new since.
    long long Added() const { return added_; }

    std::function<void()> OnAdd;

private:
    std::vector<String> ring_;
    std::size_t oldest_ = 0;  // where the oldest entry stands in the ring
    long long added_ = 0;
};
