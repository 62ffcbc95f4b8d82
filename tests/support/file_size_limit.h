// A limit on the size of the files a process writes, for the tests of what the program does when
// a file cannot grow.
#pragma once

#include <sys/resource.h>

#include <functional>

// Runs action while a file may grow to bytes at most, with SIGXFSZ ignored, so that going past the
// limit fails the write rather than ending the process; a child started meanwhile keeps both.
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action);
