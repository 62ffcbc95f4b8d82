// The packet record against the C runtime's formatting of the same format, for the mouse index
// and every field at the edges of their ranges and of their digit counts.
#include "packet_record.h"
#include "reference_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct Field {
    const char* name;
    void (*set)(RAWMOUSE&, std::uint32_t);
};

// The 16-bit fields take the low half of a value; usButtonFlags and usButtonData are the halves
// of ulButtons.
const Field kFields[] = {
    {"usFlags", [](RAWMOUSE& m, std::uint32_t v) { m.usFlags = static_cast<USHORT>(v); }},
    {"ulButtons", [](RAWMOUSE& m, std::uint32_t v) { m.ulButtons = v; }},
    {"usButtonFlags", [](RAWMOUSE& m, std::uint32_t v) { m.usButtonFlags = static_cast<USHORT>(v); }},
    {"usButtonData", [](RAWMOUSE& m, std::uint32_t v) { m.usButtonData = static_cast<USHORT>(v); }},
    {"ulRawButtons", [](RAWMOUSE& m, std::uint32_t v) { m.ulRawButtons = v; }},
    {"lLastX", [](RAWMOUSE& m, std::uint32_t v) { m.lLastX = static_cast<LONG>(v); }},
    {"lLastY", [](RAWMOUSE& m, std::uint32_t v) { m.lLastY = static_cast<LONG>(v); }},
    {"ulExtraInformation", [](RAWMOUSE& m, std::uint32_t v) { m.ulExtraInformation = v; }},
};

// 0 and 1; the largest with 1, 4 and 7 digits and the smallest with 2, 5 and 8; the largest
// and smallest 32-bit values as LONG (0x7fffffff, 0x80000000), -1 and -2 as LONG, and
// UINT32_MAX as ULONG (0xffffffff).
const std::uint32_t kValues[] = {0,         1,          0xF,        0x10,       0xFFFF,     0x10000,
                                 0xFFFFFFF, 0x10000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

const int kIndexes[] = {-1, 0, 9, 10, 12345, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

// Every field at every value, beside fields all zero and all ones, under every index.
TEST(PacketRecord, IsWhatPrintfMakesOfItsFormat) {
    for (int index : kIndexes)
        for (std::uint32_t others : {0u, 0xFFFFFFFFu})
            for (const Field& field : kFields)
                for (std::uint32_t value : kValues) {
                    RAWMOUSE mouse{};
                    for (const Field& other : kFields) other.set(mouse, others);
                    field.set(mouse, value);
                    EXPECT_EQ(PacketRecord(index, mouse), ReferenceRecord(index, mouse))
                        << "index " << index << ", " << field.name << " " << value << ", every other field " << others;
                }
}

TEST(PacketRecord, LongestRecordIsWhole) {
    RAWMOUSE mouse{};
    for (const Field& field : kFields) field.set(mouse, 0xFFFFFFFF);
    EXPECT_EQ(PacketRecord(std::numeric_limits<int>::min(), mouse),
              "Mouse: num -2147483648, usFlags=ffff ulButtons=ffffffff usButtonFlags=ffff usButtonData=ffff ulRawButtons=ffffffff "
              "lLastX=ffffffff lLastY=ffffffff ulExtraInformation=ffffffff\r\n");
}

}  // namespace
