// Escaping names for printing: UTF-8 is checked strictly (no overlong forms, no surrogates,
// nothing past U+10FFFF), so that what stays is what a terminal shows as text.
#include "printable_name.h"

namespace {

// The length of the valid UTF-8 character that text starts with, or 0.
std::size_t CharacterLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < length; ++i)
        if (byte(i) < (i == 1 ? low : 0x80) || byte(i) > (i == 1 ? high : 0xBF)) return 0;
    return length;
}

// C0 controls and DEL, and C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
bool IsControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    return lead < 0x20 || lead == 0x7F || (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
}

}  // namespace

std::string PrintableName(std::string_view name) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    while (!name.empty()) {
        const std::size_t length = CharacterLength(name);
        const std::string_view character = name.substr(0, length ? length : 1);
        if (length == 0 || IsControl(character)) {
            for (unsigned char byte : character) printable += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        } else if (character == "\\") {
            printable += "\\\\";
        } else {
            printable += character;
        }
        name.remove_prefix(character.size());
    }
    return printable;
}
