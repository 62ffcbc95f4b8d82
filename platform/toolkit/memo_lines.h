// The lines of a memo: all text in one store, close to its own size, with no object per line.
#pragma once

#include "system.h"

#include <cstddef>
#include <deque>
#include <functional>

class TMemoLines {
public:
    // Appends one entry after the last one.
    void Add(const String& line);
    int Count() const { return static_cast<int>(starts_.size()); }
    String operator[](int index) const;

    std::function<void()> OnAdd;

private:
    // A deque grows in fixed blocks, so memory stays close to the text's size however long it gets.
    std::deque<char> text_;
    std::deque<std::size_t> starts_;
};
