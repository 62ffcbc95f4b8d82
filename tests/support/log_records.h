// The records of a log.txt, as the program stores them.
#pragma once

#include <string>
#include <vector>

// The log's records without their CR CR LF ends; a log that ends inside a record fails the test.
std::vector<std::string> LogRecords(const std::string& log);
