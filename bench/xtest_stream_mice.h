// A paced stream's mice on an X server: slave pointers moved through XTest.
#pragma once

#include <string>
#include <vector>

#include "paced_stream.h"

// The mice with these X device ids, opened from a connection of the pacing process's own.
OpenStreamMice XTestStreamMice(const std::string& display, const std::vector<int>& deviceIds);
