// A private X server for a test run: an Xvfb started on a free display and stopped at the end.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

class Xvfb {
public:
    // How the server ends: stopped by the destructor, or by itself once its last client has gone
    // (for a server the test process stays connected to until it exits).
    enum class Ending { WithThisObject, WithLastClient };

    // Starts Xvfb with the given extra arguments; throws std::runtime_error when it cannot.
    explicit Xvfb(const std::vector<std::string>& extraArguments = {}, Ending ending = Ending::WithThisObject);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& Display() const { return display_; }
    pid_t Pid() const { return pid_; }
    // Stops the server now, as a crash of the display would.
    void Kill();

private:
    pid_t pid_ = -1;
    Ending ending_;
    std::string display_;
};
