// Splitting a log at its records' CR CR LF ends; telling records among the memo's lines.
#include "log_records.h"

#include <gtest/gtest.h>

std::vector<std::string> LogRecords(const std::string& log) {
    std::vector<std::string> records;
    std::size_t start = 0;
    // start moves past each three-byte end. "a\r\r\nb\r\r\n" gives "a" and "b", and leaves start
    // at 8, the log's size.
    for (std::size_t end; (end = log.find("\r\r\n", start)) != std::string::npos; start = end + 3)
        records.push_back(log.substr(start, end - start));
    // An empty log passes with no records; any bytes after the last end fail the test.
    EXPECT_EQ(start, log.size()) << "the log ends inside a record";
    return records;
}

int MemoRecords(const TMemo& memo) {
    int records = 0;
    // rfind from position 0 tests for the prefix; each matching line adds 1 through the bool.
    for (int i = 0; i < memo.Lines->Count(); ++i) records += (*memo.Lines)[i].rfind("Mouse:", 0) == 0;
    return records;
}

::testing::AssertionResult SameRecords(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    auto at = [i](const std::vector<std::string>& records) { return i < records.size() ? "\"" + records[i] + "\"" : std::string("none"); };
    return ::testing::AssertionFailure() << actual.size() << " records where " << expected.size() << " were expected; record " << i
                                         << " is " << at(actual) << " where " << at(expected) << " was expected";
}
