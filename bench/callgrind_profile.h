// What valgrind's callgrind counted for a process: the instructions each function ran itself (not
// its callees'), with the ELF object it belongs to, as callgrind_annotate lists them.
#pragma once

#include <map>
#include <string>

// The libraries a client's instructions run in, grouped by what they do for it.
enum class CodeGroup { Own, Display, Text, Runtime, Other, kCount };

struct FunctionCost {
    std::string object;  // the ELF object's path
    double instructions = 0;
};

class InstructionProfile {
public:
    // Reads a callgrind output file; throws std::runtime_error when callgrind_annotate cannot.
    static InstructionProfile Read(const std::string& path);

    // What this profile counted beyond an earlier one, divided by packets.
    InstructionProfile PerPacketSince(const InstructionProfile& earlier, long packets) const;

    double Total() const;
    // The instructions in a group's objects; Own is the program's (the object at programPath).
    double Group(CodeGroup group, const std::string& programPath) const;
    const std::map<std::string, FunctionCost>& Functions() const { return functions_; }

private:
    std::map<std::string, FunctionCost> functions_;  // by the function's name
};

// The group an ELF object's instructions go to, for a program at programPath.
CodeGroup GroupOf(const std::string& object, const std::string& programPath);
