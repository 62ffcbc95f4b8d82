// The memo's row layout on a table of cases: wrapping at spaces, words longer than a row, line
// ends, rows that just fit, more rows than the memo shows, an empty memo, and the rows of the
// newer entries alone.
#include <gtest/gtest.h>

#include "memo_layout.h"

#include <string>
#include <vector>

namespace {

// Every character one pixel wide but 'W', three.
CharWidths TestWidths() {
    CharWidths widths;
    widths.fill(1);
    widths['W'] = 3;
    return widths;
}

struct LayoutCase {
    const char* name;
    std::vector<String> entries;
    int width, visibleRows;
    std::vector<std::string> rows;
    int firstEntry = 0;
};

class MemoLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(MemoLayout, ShowsTheNewestRows) {
    const LayoutCase& c = GetParam();
    TMemoLines lines;
    for (const String& entry : c.entries) lines.Add(entry);
    std::vector<std::string> rows;
    for (std::string_view row : MemoRows(lines, TestWidths(), c.width, c.visibleRows, c.firstEntry)) rows.emplace_back(row);
    EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoLayout,
    testing::Values(
        LayoutCase{"EmptyMemo", {}, 5, 3, {}},
        LayoutCase{"EmptyEntryIsAnEmptyRow", {""}, 5, 3, {""}},
        LayoutCase{"ExactlyFits", {"abcde"}, 5, 3, {"abcde"}},
        LayoutCase{"OneCharacterOver", {"abcdef"}, 5, 3, {"abcde", "f"}},
        LayoutCase{"WrapsAfterTheLastSpaceThatFits", {"one twothree"}, 8, 3, {"one ", "twothree"}},
        LayoutCase{"SpaceJustAtTheEdge", {"one two three"}, 8, 3, {"one two ", "three"}},
        LayoutCase{"LongWordBroken", {"abcdefghijkl"}, 5, 4, {"abcde", "fghij", "kl"}},
        LayoutCase{"LongWordAfterASpace", {"ab cdefghijkl"}, 5, 4, {"ab ", "cdefg", "hijkl"}},
        LayoutCase{"LeadingSpaceIsNoBreak", {" abcdefg"}, 4, 3, {" abc", "defg"}},
        LayoutCase{"SpacesPastTheEdge", {"abcd  "}, 4, 3, {"abcd", "  "}},
        LayoutCase{"WideCharacters", {"WWa"}, 6, 3, {"WW", "a"}},
        LayoutCase{"CharacterWiderThanTheRow", {"WWW"}, 2, 4, {"W", "W", "W"}},
        LayoutCase{"Utf8CharactersAreWholeCharacters", {"ab\xc3\xa9\xe2\x98\x83" "cd"}, 3, 3, {"ab\xc3\xa9", "\xe2\x98\x83" "cd"}},
        LayoutCase{"ContinuationBytesAfterARowsFirstByteAreItsCharacter", {"a\xa9\xa9" "b\xa9"}, 1, 3, {"a\xa9\xa9", "b\xa9"}},
        LayoutCase{"CarriageReturnAndLineFeed", {"a\r\nb"}, 5, 3, {"a", "b"}},
        LayoutCase{"LineFeedAlone", {"a\nb"}, 5, 3, {"a", "b"}},
        LayoutCase{"RecordWithItsOwnLineEnd", {"a\r\n"}, 5, 3, {"a", ""}},
        LayoutCase{"CarriageReturnAtTheEnd", {"a\r"}, 5, 3, {"a"}},
        LayoutCase{"CarriageReturnInside", {"a\rb"}, 5, 3, {"a\rb"}},
        LayoutCase{"OnlyOneCarriageReturnDropped", {"a\r\r\n"}, 5, 3, {"a\r", ""}},
        LayoutCase{"LineFeedOnly", {"\n"}, 5, 3, {"", ""}},
        LayoutCase{"EachPartWrapped", {"abcdefg\r\nhi"}, 5, 4, {"abcde", "fg", "hi"}},
        LayoutCase{"NewestEntriesAtTheBottom", {"1", "2", "3", "4"}, 5, 2, {"3", "4"}},
        LayoutCase{"FewerRowsThanShown", {"1", "2"}, 5, 4, {"1", "2"}},
        LayoutCase{"OlderEntryCutAtTheTop", {"old", "abcdefghij"}, 5, 3, {"old", "abcde", "fghij"}},
        LayoutCase{"WrappedEntryCutAtTheTop", {"old", "abcdefghij"}, 5, 1, {"fghij"}},
        LayoutCase{"RecordsWithEmptyRows", {"a\r\n", "b\r\n", "c\r\n"}, 5, 3, {"", "c", ""}},
        LayoutCase{"NoRowsAsked", {"a"}, 5, 0, {}},
        LayoutCase{"EntriesFromTheFirstAsked", {"1", "abcdefg", "3"}, 5, 5, {"abcde", "fg", "3"}, 1},
        LayoutCase{"NewestOfTheEntriesAsked", {"1", "abcdefg", "3"}, 5, 2, {"fg", "3"}, 1},
        LayoutCase{"NoEntryFromTheFirstAsked", {"1", "2"}, 5, 3, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows are views into the store's own text, not copies of it.
TEST(MemoLayoutRows, PointIntoTheEntries) {
    TMemoLines lines;
    lines.Add("first line\r\n");
    lines.Add("second");
    auto rows = MemoRows(lines, TestWidths(), 100, 5);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].data(), lines[0].data());
    EXPECT_EQ(rows[1].data(), lines[0].data() + 12);
    EXPECT_EQ(rows[2].data(), lines[1].data());
}

}  // namespace
