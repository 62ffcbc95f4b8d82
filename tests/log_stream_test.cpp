// Tests of LogStream on real files: byte framing, buffering lag, truncation and silent failures.
#include "log_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include "log_fifo.h"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#endif

namespace fs = std::filesystem;

namespace {

// Contents of a regular file, or nothing if there is no regular file at path.
std::optional<std::string> readFile(const fs::path& path) {
    if (!fs::is_regular_file(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Whether the file at path holds exactly the expected bytes; when not, says how many it holds and
// where they first differ, rather than printing thousands of them.
testing::AssertionResult Holds(const fs::path& path, const std::string& expected) {
    const std::optional<std::string> actual = readFile(path);
    if (!actual) return testing::AssertionFailure() << "there is no file";
    if (*actual == expected) return testing::AssertionSuccess();
    const auto differ = std::mismatch(actual->begin(), actual->end(), expected.begin(), expected.end());
    return testing::AssertionFailure() << "the file holds " << actual->size() << " bytes where " << expected.size()
                                       << " were expected; they differ from byte " << differ.first - actual->begin();
}

// Characters as the log stores them, each LF as CR LF.
std::string Stored(const std::string& records) {
    std::string stored;
    for (char c : records) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return stored;
}

class LogStreamTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        do dir = fs::temp_directory_path() / ("log_stream_test_" + std::to_string(random()));
        while (!fs::create_directory(dir));
        logPath = dir / "packets.log";
    }

    void TearDown() override {
        // Read-only entries must become writable again before they can be removed everywhere.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove_all(dir, error);
    }

    fs::path dir;
    fs::path logPath;
};

TEST(LogStreamGlobal, StartsClosedAndNotFailed) {
    EXPECT_FALSE(logFile.is_open());
    EXPECT_FALSE(logFile.failed());
}

TEST_F(LogStreamTest, StoresLineFeedAsCarriageReturnLineFeed) {
    struct Case {
        const char* record;
        std::string stored;
    };
    const Case cases[] = {
        {"move 3 -2\r\n", "move 3 -2\r\r\n"},
        {"lone\rcarriage", "lone\rcarriage"},
        {"\nmid\n\nend", "\r\nmid\r\n\r\nend"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.record));
        LogStream log;
        log.open(logPath.string().c_str());
        ASSERT_TRUE(log.is_open());
        log.write(c.record);
        log.close();
        EXPECT_FALSE(log.is_open());
        EXPECT_FALSE(log.failed());
        EXPECT_EQ(readFile(logPath), c.stored);
    }
}

// The file gets whole records only, when the buffer has no room for the next one (at once when
// it is full), and a record longer than the buffer alone.
TEST_F(LogStreamTest, FileGetsWholeRecordsAsTheBufferFills) {
    struct Step {
        std::string record;
        std::size_t inFile;  // how many of the records written so far the file then holds
    };
    std::vector<Step> steps;
    // 40 records of 100 characters, the filler letter changing from record to record, then 95
    // characters: 4095 buffered.
    for (std::size_t i = 0; i < 40; ++i) steps.push_back({std::string(99, static_cast<char>('A' + i % 26)) + "\n", 0});
    steps.push_back({std::string(94, 'p') + "\n", 0});
    // No room for this one: the 41 before it go.
    steps.push_back({"XY\n", 41});
    // Fills the buffer to 4096: both go at once.
    steps.push_back({std::string(4092, 'f') + "\n", 43});
    steps.push_back({"short\n", 43});
    // Longer than the buffer: the one buffered goes, then this one alone.
    steps.push_back({std::string(5000, 'L') + "\n", 45});
    steps.push_back({"tail\n", 45});

    LogStream log;
    log.open(logPath.string().c_str());
    std::vector<std::string> stored;
    for (const Step& step : steps) {
        log.write(step.record.c_str());
        stored.push_back(Stored(step.record));
        std::string expected;
        for (std::size_t i = 0; i < step.inFile; ++i) expected += stored[i];
        ASSERT_TRUE(Holds(logPath, expected)) << "after record " << stored.size();
    }
    EXPECT_FALSE(log.failed());

    log.close();
    std::string all;
    for (const std::string& record : stored) all += record;
    EXPECT_TRUE(Holds(logPath, all));
    EXPECT_FALSE(log.failed());
}

// The event loop writes out what has been buffered for a second, whatever the rate.
TEST_F(LogStreamTest, BufferedCharactersFallDueASecondAfterTheOldest) {
    LogStream log;
    log.open(logPath.string().c_str());
    EXPECT_FALSE(IdleFlushDue());
    const auto before = std::chrono::steady_clock::now();
    log.write("first\n");
    const auto after = std::chrono::steady_clock::now();
    const auto due = IdleFlushDue();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, before + std::chrono::seconds(1));
    EXPECT_LE(*due, after + std::chrono::seconds(1));

    IdleFlush(*due - std::chrono::milliseconds(1));
    EXPECT_EQ(fs::file_size(logPath), 0u);
    log.write("second\n");
    EXPECT_EQ(IdleFlushDue(), due);
    IdleFlush(*due);
    EXPECT_EQ(readFile(logPath), "first\r\nsecond\r\n");
    EXPECT_FALSE(IdleFlushDue());

    log.close();
    EXPECT_EQ(readFile(logPath), "first\r\nsecond\r\n");
    EXPECT_FALSE(log.failed());
}

TEST_F(LogStreamTest, OpenTruncatesOldFileAndWritesFromStart) {
    writeFile(logPath, "an older and much longer log\r\n");
    LogStream log;

    log.open(logPath.string().c_str());
    EXPECT_EQ(readFile(logPath), "");
    log.close();
    EXPECT_EQ(readFile(logPath), "");

    writeFile(logPath, "an older and much longer log\r\n");
    log.open(logPath.string().c_str());
    log.write("new\n");
    log.close();
    EXPECT_EQ(readFile(logPath), "new\r\n");
    EXPECT_FALSE(log.failed());
}

#ifndef _WIN32
// Runs body in a child process once `become` has made it run as `how` says (false when it could
// not). What fails or is skipped there fails or skips the test.
void InChildProcess(const std::string& how, const std::function<bool()>& become, const std::function<void()>& body) {
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (!become()) _exit(2);
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : testing::Test::IsSkipped() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "skipped " << how;
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 2 ? "cannot run " : "failed ") << how;
}
#endif

// Runs body as this process's user, unless that is root, whom file modes do not stop: then in a
// child process as the unprivileged user nobody, made the owner of dir, so that files there are
// refused as they are to anybody else. What fails or is skipped there fails or skips the test.
void AsUnprivilegedUser([[maybe_unused]] const fs::path& dir, const std::function<void()>& body) {
#ifndef _WIN32
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr) << "there is no user nobody to run as";
        ASSERT_EQ(chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        InChildProcess(
            "as the user nobody",
            [nobody] { return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0; }, body);
        return;
    }
#endif
    body();
}

// A way to misuse the stream or a file it cannot open; each must fail silently.
struct FailureCase {
    const char* name;
    // Prepares the log path; returns false where file modes are not enforced (Wine run by root).
    bool (*setUp)(const fs::path& log);
    void (*use)(LogStream&, const fs::path& log);
    // Contents of the log afterwards; nothing means no regular file there.
    std::optional<std::string> stored;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

bool nothingToPrepare(const fs::path&) { return true; }

void openWriteClose(LogStream& log, const fs::path& path) {
    log.open(path.string().c_str());
    log.write("lost\n");
    log.close();
}

const FailureCase failureCases[] = {
    {"ReadOnlyFile",
     [](const fs::path& path) {
         writeFile(path, "kept");
         fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
         return !std::ofstream(path, std::ios::app).is_open();
     },
     openWriteClose, "kept"},
    {"DirectoryNamedLikeFile",
     [](const fs::path& path) {
         fs::create_directory(path);
         return true;
     },
     openWriteClose, std::nullopt},
    {"PathInMissingDirectory", nothingToPrepare,
     [](LogStream& log, const fs::path& path) { openWriteClose(log, path / "missing" / "packets.log"); }, std::nullopt},
    {"WriteAfterClose", nothingToPrepare,
     [](LogStream& log, const fs::path& path) {
         log.open(path.string().c_str());
         log.write("early\n");
         log.close();
         log.write("late\n");
     },
     "early\r\n"},
    {"CloseTwice", nothingToPrepare,
     [](LogStream& log, const fs::path& path) {
         log.open(path.string().c_str());
         log.write("once\n");
         log.close();
         log.close();
     },
     "once\r\n"},
    {"OpenWhileOpenKeepsFirstFile", nothingToPrepare,
     [](LogStream& log, const fs::path& path) {
         log.open(path.string().c_str());
         log.write("first\n");
         log.open((path.string() + ".other").c_str());
         log.write("dropped\n");
         log.close();
     },
     "first\r\n"},
#ifndef _WIN32
    // The open never waits for a reader, so it fails.
    {"FifoWithoutReader",
     [](const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; },
     openWriteClose, std::nullopt},
#endif
};

class LogStreamFailureTest : public LogStreamTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LogStreamFailureTest, IsSilentAndSetsFailed) {
    const FailureCase& c = GetParam();
    AsUnprivilegedUser(dir, [&] {
        if (!c.setUp(logPath)) GTEST_SKIP() << "file modes are not enforced here";

        LogStream log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.use(log, logPath);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(log.failed());
        EXPECT_FALSE(log.is_open());
        EXPECT_EQ(readFile(logPath), c.stored);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, LogStreamFailureTest, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LogStreamTest, DestructionWritesBufferAndClosesFile) {
    {
        LogStream log;
        log.open(logPath.string().c_str());
        log.write("tail\n");
        EXPECT_EQ(fs::file_size(logPath), 0u);
    }
    EXPECT_EQ(readFile(logPath), "tail\r\n");
}

TEST_F(LogStreamTest, RefusedWriteSetsFailedForGood) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to refuse writes";

    // Refused when a full piece is handed over.
    LogStream log;
    log.open("/dev/full");
    ASSERT_TRUE(log.is_open());
    const std::string almostFull(4095, 'f');
    log.write(almostFull.c_str());
    EXPECT_FALSE(log.failed());
    log.write("ab\n");
    EXPECT_TRUE(log.failed());
    // Later records go nowhere; closing still works.
    log.write("later\n");
    log.close();
    EXPECT_TRUE(log.failed());
    EXPECT_FALSE(log.is_open());

    // Refused when the remainder is written at close.
    LogStream atClose;
    atClose.open("/dev/full");
    atClose.write("short\n");
    EXPECT_FALSE(atClose.failed());
    atClose.close();
    EXPECT_TRUE(atClose.failed());
    EXPECT_FALSE(atClose.is_open());
}

#ifndef _WIN32
// Records of 100 characters, each stored in kStoredRecord bytes.
constexpr std::size_t kStoredRecord = 101;
std::string Records(int count, char letter) {
    std::string records;
    for (int i = 0; i < count; ++i) records += std::string(99, letter) + "\n";
    return records;
}

// A reader that falls behind loses nothing: what the FIFO does not take waits for it, and the
// stream goes on without waiting.
TEST_F(LogStreamTest, FifoReaderBehindLosesNothing) {
    LogFifo fifo(logPath.string());
    LogStream log;
    log.open(logPath.string().c_str());
    ASSERT_TRUE(log.is_open());
    // 100 kB: many times what the pipe holds.
    const std::string records = Records(1000, 'r');
    for (std::size_t at = 0; at < records.size(); at += 100) log.write(records.substr(at, 100).c_str());
    EXPECT_FALSE(log.failed());
    auto reader = std::async(std::launch::async, [&] { return fifo.Read(); });
    log.close();
    EXPECT_FALSE(log.failed());
    EXPECT_EQ(reader.get(), Stored(records));
}

// Only a full queue refuses a write: the piece that does not fit is lost, and no later record
// reaches the file.
TEST_F(LogStreamTest, FifoQueueFullRefusesTheWriteForGood) {
    LogFifo fifo(logPath.string());
    LogStream log;
    log.open(logPath.string().c_str());
    const std::string records = Records(static_cast<int>(OutputFile::kQueueLimit / 100) + 100, 'q');
    for (std::size_t at = 0; at < records.size(); at += 100) log.write(records.substr(at, 100).c_str());
    EXPECT_TRUE(log.failed());
    log.write("later\n");
    auto reader = std::async(std::launch::async, [&] { return fifo.Read(); });
    log.close();
    EXPECT_FALSE(log.is_open());

    // What the FIFO got is the records up to the queue's limit, whole ones.
    const std::string stored = reader.get();
    EXPECT_GE(stored.size(), OutputFile::kQueueLimit);
    EXPECT_LT(stored.size(), Stored(records).size());
    EXPECT_EQ(stored, Stored(records).substr(0, stored.size()));
    EXPECT_EQ(stored.size() % kStoredRecord, 0u) << "the FIFO got part of a record";
    EXPECT_EQ(stored.find("later"), std::string::npos);
}

// Closing gives up on a reader that never reads, and what it did not take is lost: the FIFO holds
// whole records only.
TEST_F(LogStreamTest, FifoCloseGivesUpOnAReaderThatNeverReads) {
    LogFifo fifo(logPath.string());
    LogStream log;
    log.open(logPath.string().c_str());
    const std::string records = Records(100, 'n');
    for (std::size_t at = 0; at < records.size(); at += 100) log.write(records.substr(at, 100).c_str());
    EXPECT_FALSE(log.failed());
    auto closing = std::async(std::launch::async, [&] { log.close(); });
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "closing waits for the reader";
    EXPECT_TRUE(log.failed());
    EXPECT_FALSE(log.is_open());

    const std::string held = fifo.Read();
    EXPECT_FALSE(held.empty());
    EXPECT_EQ(held, Stored(records).substr(0, held.size()));
    EXPECT_EQ(held.size() % kStoredRecord, 0u) << "the FIFO holds part of a record";
}

// A regular file that takes part of a piece (under a file-size limit: a short write, then EFBIG)
// is cut back to the end of the last record it took whole. The file gets the records 40 at a
// time, 4,040 bytes.
TEST_F(LogStreamTest, FileSizeLimitLeavesTheFileEndingOnAWholeRecord) {
    struct Case {
        const char* name;
        rlim_t limit;
    };
    const Case cases[] = {{"InsideARecord", 10'000}, {"AtTheEndOfARecord", 99 * kStoredRecord}, {"AtTheEndOfAPiece", 80 * kStoredRecord}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(logPath);
        const std::string records = Records(200, 's');
        InChildProcess(
            "with a file-size limit",
            [&] {
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = c.limit;
                return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
            },
            [&] {
                LogStream log;
                log.open(logPath.string().c_str());
                for (std::size_t at = 0; at < records.size() && !log.failed(); at += 100) log.write(records.substr(at, 100).c_str());
                EXPECT_TRUE(log.failed());
                log.close();
            });
        EXPECT_TRUE(Holds(logPath, Stored(records).substr(0, c.limit / kStoredRecord * kStoredRecord)));
    }
}
#endif

}  // namespace
