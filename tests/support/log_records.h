// The records of a log.txt, as the program stores them, and those its memo shows.
#pragma once

#include "controls.h"

#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

// The log's records without their CR CR LF ends; a log that ends inside a record fails the test.
std::vector<std::string> LogRecords(const std::string& log);
// How many of the memo's lines are packet records.
int MemoRecords(const TMemo& memo);

// Whether the records are the expected ones; when not, says how many of each there are and where
// they first differ, rather than printing thousands of records.
::testing::AssertionResult SameRecords(const std::vector<std::string>& actual, const std::vector<std::string>& expected);
