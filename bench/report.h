// The benchmark's figures as printed lines with their goals, and what makes a run fail.
#pragma once

#include <string>
#include <vector>

// What went wrong in a run: each makes the benchmark end with a non-zero status.
using Failures = std::vector<std::string>;

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One figure: what it is, its value, its goal, and whether the goal was met.
void PrintFigure(const std::string& what, const std::string& value, const std::string& goal, bool met);
// A figure given for comparison, with no goal of its own.
void PrintReference(const std::string& what, const std::string& value);
// A figure of two runs side by side, under their names printed the same way.
void PrintBeside(const std::string& what, const std::string& first, const std::string& second);

double Median(std::vector<double> values);
// The value that `fraction` of the values do not exceed (nearest rank).
double Percentile(std::vector<double> values, double fraction);
