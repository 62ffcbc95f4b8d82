// Starting the kernel mice's process, a line to it and a line back for each stream.
#include "kernel_mice_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Returns the line without its newline, or an empty string at end of file or on a read error; a
// line over 4,095 characters comes back in pieces over several calls.
std::string ReadLine(std::FILE* answers) {
    char line[4096];
    if (!std::fgets(line, sizeof line, answers)) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

KernelMiceProcess::KernelMiceProcess(const std::string& program, int mice) {
    int commands[2], answers[2];
    if (pipe(commands) != 0 || pipe(answers) != 0) throw std::runtime_error("pipe failed");
    std::string count = std::to_string(mice);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Kills the child with SIGKILL if the parent dies, so the testbed does not outlive the
        // benchmark.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(commands[0], 0);
        dup2(answers[1], 1);
        // Closing every original end leaves only fds 0 and 1, so the child sees end of file once
        // the parent closes its write end.
        for (int fd : {commands[0], commands[1], answers[0], answers[1]}) close(fd);
        execlp("umockdev-wrapper", "umockdev-wrapper", program.c_str(), count.c_str(), nullptr);
        // A failed exec ends the child at once; the parent then reads end of file, an empty
        // testbed_, and throws.
        _exit(127);
    }
    close(commands[0]);
    close(answers[1]);
    commands_ = fdopen(commands[1], "w");
    answers_ = fdopen(answers[0], "r");
    // The child's first line is its testbed's directory; an empty line means it ended first.
    testbed_ = ReadLine(answers_);
    if (testbed_.empty()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        std::fclose(commands_);
        std::fclose(answers_);
        throw std::runtime_error("the kernel mice did not start (are umockdev and its preload installed?)");
    }
}

KernelMiceProcess::~KernelMiceProcess() {
    // The end of its input ends it; a process that does not end within 30 s is killed.
    std::fclose(commands_);
    std::fclose(answers_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PacedStream::Result KernelMiceProcess::Send(long frames, double hz) {
    // %g prints 1000 as "1000" and 0.5 as "0.5"; the child reads either with %lf.
    std::fprintf(commands_, "%ld %g\n", frames, hz);
    std::fflush(commands_);
    const std::string answer = ReadLine(answers_);
    PacedStream::Result result;
    // Both "stalled" and an empty line (the child ended) fail this three-field parse.
    if (std::sscanf(answer.c_str(), "%ld %lf %ld", &result.packets, &result.seconds, &result.late) != 3)
        throw std::runtime_error(answer == "stalled" ? "a kernel mouse's node went unread for 10 s" : "the kernel mice ended");
    return result;
}
