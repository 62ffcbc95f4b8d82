// A file-size limit set for a while and lifted again, with the signal that enforces it ignored.
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <csignal>

void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
    // What was before comes back however action ends.
    struct Restored {
        rlimit limit{};
        struct sigaction signal{};
        ~Restored() {
            setrlimit(RLIMIT_FSIZE, &limit);
            sigaction(SIGXFSZ, &signal, nullptr);
        }
    } before;
    getrlimit(RLIMIT_FSIZE, &before.limit);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before.signal);
    rlimit limited = before.limit;
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    action();
}
