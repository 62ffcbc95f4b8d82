// Reads the host out of an X display name: [protocol/][host]:display[.screen].
#include "display_name.h"

#include <string_view>

bool DisplayNamesHost(const char* display) {
    if (!display) return false;
    std::string_view name = display;
    if (name.starts_with('/')) return false;  // a socket path
    if (auto slash = name.find('/'); slash != std::string_view::npos) {
        if (name.substr(0, slash) == "unix") return false;
        name.remove_prefix(slash + 1);
    }
    auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = name.substr(0, colon);
    if (host.ends_with(':')) host.remove_suffix(1);  // DECnet's "host::0"
    return !host.empty() && host != "unix";
}
