// The packet record, put together by hand: printf's reading of a format string was a third of
// the work of a whole packet.
#include "packet_record.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view kStart = "Mouse: num ";
// The text before each field's value, in the record's order.
constexpr std::string_view kLabels[] = {", usFlags=",      " ulButtons=", " usButtonFlags=", " usButtonData=",
                                        " ulRawButtons=", " lLastX=",    " lLastY=",        " ulExtraInformation="};
constexpr std::string_view kEnd = "\r\n";

// The longest record: an index of 11 characters ("-2147483648") and 8 digits for every field.
constexpr std::size_t LongestRecord() {
    std::size_t length = kStart.size() + 11 + kEnd.size();
    for (std::string_view label : kLabels) length += label.size() + 8;
    return length;
}

char* Append(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// The value as "%04x" writes it: lowercase hexadecimal, zero-padded to four digits at least.
char* AppendHex(char* out, std::uint32_t value) {
    char digits[8];
    char* end = std::to_chars(digits, std::end(digits), value, 16).ptr;
    out = std::fill_n(out, std::max<std::ptrdiff_t>(0, 4 - (end - digits)), '0');
    return std::copy(digits, end, out);
}

}  // namespace

String PacketRecord(int index, const RAWMOUSE& mouse) {
    // The 16-bit fields widen without sign; the signed ones show their two's complement.
    const std::uint32_t values[] = {mouse.usFlags,
                                    mouse.ulButtons,
                                    mouse.usButtonFlags,
                                    mouse.usButtonData,
                                    mouse.ulRawButtons,
                                    static_cast<std::uint32_t>(mouse.lLastX),
                                    static_cast<std::uint32_t>(mouse.lLastY),
                                    mouse.ulExtraInformation};
    static_assert(std::size(values) == std::size(kLabels));
    char record[LongestRecord()];
    char* out = Append(record, kStart);
    out = std::to_chars(out, std::end(record), index).ptr;
    for (std::size_t i = 0; i < std::size(values); ++i) out = AppendHex(Append(out, kLabels[i]), values[i]);
    out = Append(out, kEnd);
    return String(record, out);
}
