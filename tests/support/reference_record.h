// The packet record as the C runtime's printf formats it: what the program's own record must
// equal, byte for byte.
#pragma once

#include "win32.h"

#include <string>

// The record of a mouse packet, CR LF at its end, as the program shows it in the memo.
std::string ReferenceRecord(int index, const RAWMOUSE& mouse);
