// The real program as a process: started in a directory of the test's, on a display of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

class ProgramProcess {
public:
    // Starts the built program in directory, with DISPLAY set to display and WAYLAND_DISPLAY to
    // wayland, a compositor's socket (each unset when empty).
    ProgramProcess(const std::string& directory, const std::string& display, const std::string& wayland = "");
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    void Signal(int signal) const;
    // Stops the process (SIGSTOP) and returns once it has stopped; Continue lets it run again.
    void Stop();
    void Continue() const;
    // The exit status once the process has ended, or nothing if it is still running after timeout.
    std::optional<int> Wait(std::chrono::seconds timeout = std::chrono::seconds(30));
    std::string Stdout() const;
    std::string Stderr() const;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string directory_;
    std::optional<int> status_;
};

// The path of the built program, or of the one MISTREL_PROGRAM names in the environment (another
// build's, to see what these tests find there).
std::string ProgramPath();
// A fresh empty directory, removed by the destructor.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
