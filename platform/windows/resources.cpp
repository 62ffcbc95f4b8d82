// The program's resources on Windows: the layouts are RCDATA resources of the executable, named
// after the form class in capitals; the program's name is its executable's.
#include "resources.h"
#include "win32.h"

String LayoutResource(const String& name) {
    HRSRC resource = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    if (!loaded) throw Exception("no layout resource named " + name);
    return String(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, resource));
}

// The executable's file name without its folder and extension, as the system's own programs
// name themselves in their messages.
const char* ApplicationTitle() {
    static const String title = [] {
        char path[MAX_PATH];
        String name(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
        name.erase(0, name.find_last_of("\\/") + 1);
        return name.substr(0, name.rfind('.'));
    }();
    return title.c_str();
}
