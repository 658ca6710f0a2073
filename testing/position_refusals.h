#ifndef TESTING_POSITION_REFUSALS_H
#define TESTING_POSITION_REFUSALS_H

#include <string>
#include <vector>

namespace dstar {

// A bad -position, -symbol or -comment that both senders refuse alike: its
// options, which each program's test places where that program takes them, and
// the reason that its refusal gives after "PROGRAM: " (empty: the program's
// usage line).
struct PositionRefusal {
    std::string name;
    std::vector<std::string> options;
    std::string reason;
};

// Every such refusal, out of range, malformed, too long or given twice.
std::vector<PositionRefusal> positionRefusals();

// The line the program refuses the row with, given its usage line.
std::string refusalLine(const std::string& program, const PositionRefusal& row, const std::string& usageLine);

} // namespace dstar

#endif
