// A file-size limit set for a while and lifted again, with the signal that enforces it ignored.
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <csignal>

void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    struct sigaction ignore{}, signalBefore{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &signalBefore);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    action();
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &signalBefore, nullptr);
}
