// Reading callgrind_annotate's list of functions, and grouping them by their ELF objects.
#include "callgrind_profile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace {

// The libraries of each group by the start of their file names.
constexpr std::string_view kDisplay[] = {"libX11", "libxcb", "libXi.", "libXext", "libXau", "libXdmcp", "libXfixes", "libwayland-", "libdecor", "libffi"};
// Some prefixes end in a dot so that a short name does not catch a longer one: "libz." does not
// match a file whose name goes on past "libz".
constexpr std::string_view kText[] = {"libXft", "libXrender", "libfreetype", "libfontconfig", "libpixman", "libexpat", "libpng",
                                      "libz.", "libbrotli", "libharfbuzz", "libcairo", "libpango", "libgraphite", "libbz2"};
// "libc." needs the dot, so libcairo cannot land here; it is also checked in kText first.
constexpr std::string_view kRuntime[] = {"libc.", "libstdc++", "libm.", "libgcc_s", "ld-linux"};

template <std::size_t N>
bool StartsWithAny(std::string_view name, const std::string_view (&prefixes)[N]) {
    for (std::string_view prefix : prefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

// One line of the list: "  1,234 (5.00%)  file:function [object]".
bool ParseLine(const std::string& line, std::string& function, FunctionCost& cost) {
    // For example, "  1,234 (5.00%)  f.c:main [/usr/bin/x]" gives the count 1234, the function
    // "main" and the object "/usr/bin/x". Only the first colon after the count splits the file
    // from the function, so names with "::" stay whole.
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[at]))) return false;
    std::string digits;
    for (; at < line.size() && (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == ','); ++at)
        if (line[at] != ',') digits += line[at];
    const std::size_t open = line.rfind(" ["), colon = line.find(':', at);
    // A line is rejected if it has no " [", no colon before it, or does not end in ']'; the object
    // is taken from the last " [".
    if (open == std::string::npos || colon == std::string::npos || colon > open || line.back() != ']') return false;
    function = line.substr(colon + 1, open - colon - 1);
    cost = {line.substr(open + 2, line.size() - open - 3), std::stod(digits)};
    return true;
}

}  // namespace

InstructionProfile InstructionProfile::Read(const std::string& path) {
    const std::string command = "callgrind_annotate --inclusive=no --threshold=100 '" + path + "' 2>&1";
    // pclose is the deleter, so the pipe is closed even when an exception leaves early.
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
    if (!output) throw std::runtime_error("cannot run callgrind_annotate");
    InstructionProfile profile;
    std::string line;
    // Lines are built one character at a time and parsed at each newline; a last line with no
    // newline is never parsed.
    for (int c; (c = std::fgetc(output.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        std::string function;
        FunctionCost cost;
        // The same name in two objects (a static function of each) counts apart.
        if (ParseLine(line, function, cost)) {
            // The key joins the name and the object, and counts under the same key add up.
            FunctionCost& kept = profile.functions_[function + " [" + cost.object + "]"];
            kept.object = cost.object;
            kept.instructions += cost.instructions;
        }
        line.clear();
    }
    // The pipe is released to check pclose's exit status. A failing command and a list with
    // nothing parsed both throw.
    if (pclose(output.release()) != 0 || profile.functions_.empty())
        throw std::runtime_error("callgrind_annotate could not read " + path);
    return profile;
}

// Each function's count is reduced by the earlier count, then divided by packets. A function found
// only in the earlier profile shows up with a negative count. Example: 5,000 now, 2,000 earlier,
// 200 packets gives 15.
InstructionProfile InstructionProfile::PerPacketSince(const InstructionProfile& earlier, long packets) const {
    InstructionProfile difference = *this;
    for (const auto& [name, cost] : earlier.functions_) {
        FunctionCost& kept = difference.functions_[name];
        kept.object = cost.object;
        kept.instructions -= cost.instructions;
    }
    for (auto& [name, cost] : difference.functions_) cost.instructions /= static_cast<double>(packets);
    return difference;
}

double InstructionProfile::Total() const {
    double total = 0;
    for (const auto& [name, cost] : functions_) total += cost.instructions;
    return total;
}

double InstructionProfile::Group(CodeGroup group, const std::string& programPath) const {
    double total = 0;
    for (const auto& [name, cost] : functions_)
        if (GroupOf(cost.object, programPath) == group) total += cost.instructions;
    return total;
}

CodeGroup GroupOf(const std::string& object, const std::string& programPath) {
    std::error_code error;
    // With an error_code, a path that cannot be checked counts as not equivalent rather than
    // throwing. The program's own file is tested first, so it counts as Own even if its name
    // matches a library prefix.
    if (std::filesystem::equivalent(object, programPath, error)) return CodeGroup::Own;
    const std::string name = std::filesystem::path(object).filename().string();
    if (StartsWithAny(name, kDisplay)) return CodeGroup::Display;
    if (StartsWithAny(name, kText)) return CodeGroup::Text;
    if (StartsWithAny(name, kRuntime)) return CodeGroup::Runtime;
    return CodeGroup::Other;
}
