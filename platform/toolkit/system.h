// Strings, number conversion and the exception class of the toolkit.
#pragma once

#include <string>

// Toolkit strings: 8-bit, counted, assembled by concatenation.
using String = std::string;

inline String IntToStr(int value) { return std::to_string(value); }

class TObject {
public:
    virtual ~TObject() = default;
};

// The toolkit's exception: what ShowException shows in its error box.
class Exception {
public:
    explicit Exception(String message) : Message(std::move(message)) {}
    virtual ~Exception() = default;
    String Message;
};
