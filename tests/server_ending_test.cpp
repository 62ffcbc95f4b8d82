// The display servers the tests start end with the test process that started them, also one
// that ends without running its destructors (a crash), so that a failing test leaves no server
// behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "headless_sway.h"
#include "xvfb.h"

namespace {

// Whether the process has ended: gone, or a zombie not yet reaped.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z" || state == "X";
}

bool EndsWithin(pid_t pid, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!Ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What a server the test process made tells of it: its process and where it keeps its files.
struct Started {
    pid_t pid = 0;
    std::string directory;
};

// Starts a server in a child of the test, which reports it and ends at once, its destructors
// never run.
Started StartedByAProcessThatCrashes(const std::function<Started()>& start) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Started started = start();
        const std::string report = std::to_string(started.pid) + "\n" + started.directory + "\n";
        if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    Started started;
    const auto end = report.find('\n');
    if (end == std::string::npos) return {};
    started.pid = std::stoi(report.substr(0, end));
    started.directory = report.substr(end + 1, report.find('\n', end + 1) - end - 1);
    return started;
}

struct ServerCase {
    const char* name;
    std::function<Started()> start;
};

class ServerEndingTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerEndingTest, EndsWithTheProcessThatStartedIt) {
    const Started server = StartedByAProcessThatCrashes(GetParam().start);
    ASSERT_GT(server.pid, 0);
    const bool ended = EndsWithin(server.pid, std::chrono::seconds(30));
    if (!ended) kill(server.pid, SIGKILL);
    if (!server.directory.empty()) std::filesystem::remove_all(server.directory);
    EXPECT_TRUE(ended);
}

// The servers are made with new and never destroyed: the process that made them ends as a crash
// would end it.
INSTANTIATE_TEST_SUITE_P(Servers, ServerEndingTest,
                         ::testing::Values(ServerCase{"Xvfb", [] { return Started{(new Xvfb)->Pid(), ""}; }},
                                           ServerCase{"HeadlessSway",
                                                      [] {
                                                          auto* sway = new HeadlessSway;
                                                          return Started{sway->Pid(), sway->RuntimeDirectory()};
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
