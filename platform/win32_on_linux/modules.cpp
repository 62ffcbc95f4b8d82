// LoadLibraryA and GetProcAddress over a table of built-in modules, and the thread's last error.
#include "modules.h"

#include <map>

namespace {

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

std::map<std::string, const BuiltinModule*>& Modules() {
    static std::map<std::string, const BuiltinModule*> modules;
    return modules;
}

thread_local DWORD lastError = 0;

}  // namespace

const BuiltinModule* ReplaceModule(const std::string& name, const BuiltinModule* module) {
    const BuiltinModule*& entry = Modules()[name];
    const BuiltinModule* before = entry;
    entry = module;
    return before;
}

HMODULE LoadLibraryA(LPCSTR name) {
    auto found = Modules().find(name);
    if (found == Modules().end() || !found->second) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return const_cast<BuiltinModule*>(found->second);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    FARPROC address = static_cast<const BuiltinModule*>(module)->Export(name);
    if (!address) SetLastError(ERROR_PROC_NOT_FOUND);
    return address;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

// The cursor's display count: the pointer shows while it is not negative.
int ShowCursor(BOOL show) {
    static int count = 0;
    return show ? ++count : --count;
}
