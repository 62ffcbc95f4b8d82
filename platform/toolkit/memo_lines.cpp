// The memo's line store.
#include "memo_lines.h"

void TMemoLines::Add(const String& line) {
    starts_.push_back(text_.size());
    text_.insert(text_.end(), line.begin(), line.end());
    if (OnAdd) OnAdd();
}

String TMemoLines::operator[](int index) const {
    auto begin = text_.begin() + static_cast<std::ptrdiff_t>(starts_.at(index));
    auto end = index + 1 < Count() ? text_.begin() + static_cast<std::ptrdiff_t>(starts_[index + 1]) : text_.end();
    return String(begin, end);
}

