// Names as Mistrel prints them: control characters and bytes outside valid UTF-8 escaped.
#include <gtest/gtest.h>

#include "printable_name.h"

TEST(PrintableName, EscapesControlsAndInvalidBytesAndKeepsUtf8) {
    struct Case {
        const char* what;
        std::string name, printed;
    };
    const Case cases[] = {
        {"plain", "Logitech USB Optical Mouse", "Logitech USB Optical Mouse"},
        {"a line break and a terminal's escape sequence", "Mouse\n\x1b[2J", "Mouse\\x0a\\x1b[2J"},
        {"a tab, DEL and NUL", std::string("a\tb\x7f" "c\0", 6), "a\\x09b\\x7fc\\x00"},
        {"a backslash", "C:\\x41", "C:\\\\x41"},
        {"UTF-8 of two, three and four bytes", "Souris sans fil \xc3\xa9 \xe2\x98\x83 \xf0\x9f\x90\xad", "Souris sans fil \xc3\xa9 \xe2\x98\x83 \xf0\x9f\x90\xad"},
        {"a C1 control (CSI)", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
        {"bytes that are never UTF-8", "\xff\xfe\xc0\xc1\xf5", "\\xff\\xfe\\xc0\\xc1\\xf5"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a character cut short at the end", "Souris \xc3", "Souris \\xc3"},
        {"a character cut short before ASCII", "\xe2\x98z", "\\xe2\\x98z"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableName(c.name), c.printed) << c.what;
}
