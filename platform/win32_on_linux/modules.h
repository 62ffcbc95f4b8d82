// The built-in modules behind LoadLibraryA and GetProcAddress, and the means for tests to put
// a module of their own in place of one.
#pragma once

#include "win32.h"

#include <string>

// A module: the addresses of the functions it exports, by name.
class BuiltinModule {
public:
    virtual ~BuiltinModule() = default;
    // The function's address, or null when the module does not export that name.
    virtual FARPROC Export(const std::string& name) const = 0;
};

// Puts module in the table under name, in place of what was there; a null module makes the
// name fail to load. Returns what the name stood for before.
const BuiltinModule* ReplaceModule(const std::string& name, const BuiltinModule* module);
