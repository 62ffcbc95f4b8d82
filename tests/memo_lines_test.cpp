// The memo's line store keeps the newest 1,000 entries, oldest first, and tells of every addition.
#include <gtest/gtest.h>

#include "memo_lines.h"

#include <stdexcept>
#include <string>

namespace {

String Line(int number) { return "line " + std::to_string(number); }

// Adds lines 0 to count - 1; returns how often the store told of an addition.
int AddLines(TMemoLines& lines, int count) {
    int added = 0;
    lines.OnAdd = [&] { ++added; };
    for (int i = 0; i < count; ++i) lines.Add(Line(i));
    return added;
}

TEST(MemoLines, KeepsTheNewestThousandOldestFirst) {
    struct Case {
        int added, firstKept;
    };
    for (Case c : {Case{1, 0}, Case{999, 0}, Case{1000, 0}, Case{1001, 1}, Case{2500, 1500}, Case{10000, 9000}}) {
        SCOPED_TRACE(c.added);
        TMemoLines lines;
        EXPECT_EQ(AddLines(lines, c.added), c.added);
        ASSERT_EQ(lines.Count(), c.added - c.firstKept);
        EXPECT_EQ(lines.Added(), c.added);
        for (int i = 0; i < lines.Count(); ++i) ASSERT_EQ(lines[i], Line(c.firstKept + i)) << i;
    }
}

TEST(MemoLines, AnEntryNotKeptIsAnError) {
    TMemoLines lines;
    EXPECT_THROW(lines[0], std::out_of_range);
    AddLines(lines, 1200);
    EXPECT_THROW(lines[-1], std::out_of_range);
    EXPECT_THROW(lines[1000], std::out_of_range);
}

}  // namespace
