// The Windows log file under a file-size limit that the test's command sets, in bytes, and names
// in FILE_SIZE_LIMIT: Wine hands the system's short write on, as WriteFile reports a disk that
// fills part of the way. The file is cut back to the end of the last record it took whole.
#include "log_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(LogFileSizeLimit, CutsTheFileBackToItsLastWholeRecord) {
    const char* limit = std::getenv("FILE_SIZE_LIMIT");
    ASSERT_NE(limit, nullptr) << "FILE_SIZE_LIMIT names no file-size limit";
    const std::size_t limitBytes = std::stoul(limit);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "log_size_limit_test.log";

    // Records of 100 characters, each stored in 101 bytes, until the file refuses them.
    const std::string record = std::string(99, 's') + "\n";
    const std::string stored = std::string(99, 's') + "\r\n";
    LogStream log;
    log.open(path.string().c_str());
    ASSERT_TRUE(log.is_open());
    for (std::size_t written = 0; written <= limitBytes && !log.failed(); written += stored.size()) log.write(record.c_str());
    log.close();
    EXPECT_TRUE(log.failed());

    std::ifstream in(path, std::ios::binary);
    const std::string file(std::istreambuf_iterator<char>(in), {});
    in.close();
    std::filesystem::remove(path);
    EXPECT_EQ(file.size(), limitBytes / stored.size() * stored.size());
    std::string expected;
    while (expected.size() < file.size()) expected += stored;
    EXPECT_TRUE(file == expected) << "the file holds something else than whole records";
}

}  // namespace
