// Starting and ending the benchmark's child processes.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <utility>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& directory, const std::string& display, Output output,
                           const std::string& wayland) {
    // The words are copied because execvp takes non-const char*; the pointer list ends with
    // nullptr, as argv must.
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (auto& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // The parent returns here; only the child runs what follows.
    if (pid_ > 0) return;
    // Nothing the benchmark started outlives it, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child exits with 126 if it cannot enter the directory and 127 if exec fails; Wait
    // reports these codes.
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (output == Output::Files) {
        // The files are opened after chdir, so they are created in the process's own directory.
        dup2(open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    } else if (output == Output::DiscardOutput) {
        dup2(open("/dev/null", O_WRONLY), 1);
    }
    for (const auto& [variable, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland}})
        if (value.empty()) unsetenv(variable);
        else setenv(variable, value.c_str(), 1);
    execvp(pointers[0], pointers.data());
    _exit(127);
}

// If Wait has already seen the end, there is nothing left to kill; otherwise the child is killed
// and reaped.
ChildProcess::~ChildProcess() {
    if (status_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

void ChildProcess::Signal(int signal) const {
    if (!status_) kill(pid_, signal);
}

// Polls every 10 ms until the deadline; a timeout of 0 checks only once. The status is cached, so
// later calls return it at once; SIGKILL shows as 137.
std::optional<int> ChildProcess::Wait(std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (std::chrono::steady_clock::now() > deadline) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}
