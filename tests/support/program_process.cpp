// Running the program as a child process with its output in files of the test's directory.
#include "program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs the program as a child process. ProgramPath uses MISTREL_PROGRAM when it is set and
// non-empty, and the built-in path otherwise. ProgramProcess forks the child into the test's
// directory, writes its stdout and stderr to files there, and sets or clears DISPLAY and
// WAYLAND_DISPLAY in the child only. Stop, Wait and the destructor reap the child with waitpid and
// keep its status once in status_: the exit code, or 128 plus the signal number for a killed
// child, so SIGKILL gives 137. TempDirectory creates its directory with mkdtemp and removes it
// with its contents.
std::string ProgramPath() {
    const char* chosen = std::getenv("MISTREL_PROGRAM");
    return chosen && *chosen ? chosen : MISTREL_PROGRAM;
}

ProgramProcess::ProgramProcess(const std::string& directory, const std::string& display, const std::string& wayland)
    : directory_(directory) {
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, a failed chdir exits with 126 and a failed exec with 127, before the
        // program runs, and Wait reports these as its status.
        if (chdir(directory.c_str()) != 0) _exit(126);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are redirected before exec, so the program inherits them as its output and
        // error streams; the spare descriptors are closed once duplicated.
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        if (wayland.empty()) unsetenv("WAYLAND_DISPLAY");
        else setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
        execl(ProgramPath().c_str(), "Mistrel", nullptr);
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

ProgramProcess::~ProgramProcess() {
    // The destructor kills only a child that has not been reaped yet: once a status is stored, its
    // pid may already belong to another process.
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ProgramProcess::Signal(int signal) const { kill(pid_, signal); }

// A SIGCONT sent while a SIGSTOP is still pending would cancel it: wait until the stop is done.
void ProgramProcess::Stop() {
    kill(pid_, SIGSTOP);
    int status = 0;
    // If the child ended instead of stopping, this waitpid reaps it, so its status has to be kept
    // now; a later waitpid would find no child.
    if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status))
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ProgramProcess::Continue() const { kill(pid_, SIGCONT); }

std::optional<int> ProgramProcess::Wait(std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        pid_t ended = waitpid(pid_, &status, WNOHANG);
        // With WNOHANG, waitpid returns 0 while the child runs, so the loop polls every 10 ms
        // until the deadline.
        if (ended == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (std::chrono::steady_clock::now() > deadline) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

std::string ProgramProcess::Stdout() const { return ReadFile(directory_ + "/stdout.txt"); }
std::string ProgramProcess::Stderr() const { return ReadFile(directory_ + "/stderr.txt"); }

TempDirectory::TempDirectory() {
    // mkdtemp replaces the XXXXXX in place, so the pattern's own buffer becomes the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "mistrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
