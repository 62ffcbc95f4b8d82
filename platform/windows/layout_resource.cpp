// The layout resources on Windows: RCDATA resources of the executable, named after the form
// class in capitals.
#include "resources.h"
#include "win32.h"

String LayoutResource(const String& name) {
    HRSRC resource = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    if (!loaded) throw Exception("no layout resource named " + name);
    return String(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, resource));
}
