// Formatting figures and summarising samples.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

// vsnprintf truncates longer output to 511 characters plus the terminating null.
std::string Format(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

void PrintFigure(const std::string& what, const std::string& value, const std::string& goal, bool met) {
    std::printf("  %-34s %-32s goal %s: %s\n", what.c_str(), value.c_str(), goal.c_str(), met ? "met" : "MISSED");
}

void PrintReference(const std::string& what, const std::string& value) {
    std::printf("  %-34s %-32s (for comparison)\n", what.c_str(), value.c_str());
}

void PrintBeside(const std::string& what, const std::string& first, const std::string& second) {
    std::printf("  %-34s %-28s %s\n", what.c_str(), first.c_str(), second.c_str());
}

// With an even count this gives the lower of the two middle values: for 4 values, rank ceil(2) =
// 2.
double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 10 values and fraction 0.95, rank is ceil(9.5) = 10, the largest;
    // fraction 0 gives rank 0, clamped up to 1, the smallest.
    auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}
