// Signal handling. Every signal whose default would end the program, except those that report a
// fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS keep
// their defaults), asks for the window to close. SIGPIPE (a log that is a FIFO whose reader has
// gone) and SIGXFSZ (a file-size limit) are ignored: the write fails instead, and the log fails
// silently as it does on a full disk.
#include "ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t requested = 0;
int wakeWrite = -1, wakeRead = -1;

void OnEndingSignal(int) {
    int saved = errno;
    requested = 1;
    char byte = 0;
    [[maybe_unused]] auto ignored = write(wakeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

EndingSignals::EndingSignals() {
    int fds[2];
    if (wakeRead < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction ending{};
    ending.sa_handler = OnEndingSignal;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT})
        sigaction(signal, &ending, nullptr);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &ending, nullptr);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

int EndingSignals::Descriptor() const { return wakeRead; }

bool EndingSignals::Pending() const { return requested; }

// Cleared before the pipe is drained: a signal in between stays pending, and the loop looks at
// Pending before it waits on the pipe.
bool EndingSignals::TakeRequest() {
    if (!requested) return false;
    requested = 0;
    char bytes[64];
    while (read(wakeRead, bytes, sizeof bytes) > 0) {}
    return true;
}
