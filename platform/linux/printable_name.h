// A name that a device or the system gives, as Mistrel prints it: nothing in it can act on a
// terminal or break a line.
#pragma once

#include <string>
#include <string_view>

// The name with its control characters (C0, DEL and C1) and every byte that is not part of valid
// UTF-8 written as \xhh, and a backslash as \\; valid UTF-8 stays as it is.
std::string PrintableName(std::string_view name);
