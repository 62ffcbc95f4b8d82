// Making the heap refuse a large block, whatever the machine's memory: for the tests of what the
// program does when an allocation fails.
#pragma once

#include <functional>

// Runs action while the address space may grow by little more than it is now, so that the heap
// refuses a block of gigabytes as it would in a 32-bit process.
void WithScarceAddressSpace(const std::function<void()>& action);
