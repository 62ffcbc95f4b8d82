// What /proc tells about another process: its CPU time, its resident memory, whether it is busy.
#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

// The CPU time all threads of the process have run, in seconds (schedstat: nanoseconds).
double CpuSeconds(pid_t pid);
// The time its threads have been ready to run but waited for a core, in seconds (schedstat).
double ReadySeconds(pid_t pid);
// The process's resident set, in bytes.
long RssBytes(pid_t pid);
// Waits until every one of the processes sleeps and has used no CPU time for a while: it has
// handled everything sent to it. False when timeout passed first.
bool WaitUntilIdle(const std::vector<pid_t>& pids, std::chrono::seconds timeout = std::chrono::seconds(120));
