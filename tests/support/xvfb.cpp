// Starting Xvfb on a display it picks itself (-displayfd), so that runs never collide.
#include "xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

Xvfb::Xvfb(const std::vector<std::string>& extraArguments, Ending ending) : ending_(ending) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // -noreset keeps the masters a test adds when clients come and go; -terminate ends the
    // server at its first reset instead, when the last client disconnects.
    std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(fds[1]), ending == Ending::WithThisObject ? "-noreset" : "-terminate",
                                      "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
    words.insert(words.end(), extraArguments.begin(), extraArguments.end());
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // Ends with the test, also one that crashes.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) _exit(126);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c;
    while (poll(&wait, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        Kill();
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (ending_ == Ending::WithThisObject) Kill();
}

void Xvfb::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
