// A limit on the address space, set a little above what the process takes now and lifted again.
#include "scarce_address_space.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

void WithScarceAddressSpace(const std::function<void()>& action) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    rlimit scarce = before;
    scarce.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &scarce), 0);
    action();
    setrlimit(RLIMIT_AS, &before);
}
