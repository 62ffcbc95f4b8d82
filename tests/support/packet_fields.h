// A mouse packet's fields that the decoders fill, for comparing packets in tests; the others
// stay 0.
#pragma once

#include "win32.h"

#include <ostream>

struct PacketFields {
    USHORT usFlags = 0, usButtonFlags = 0, usButtonData = 0;
    LONG lLastX = 0, lLastY = 0;
    bool operator==(const PacketFields&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PacketFields& p) {
    return out << std::hex << "{usFlags " << p.usFlags << ", flags " << p.usButtonFlags << ", data " << p.usButtonData << std::dec
               << ", x " << p.lLastX << ", y " << p.lLastY << "}";
}
