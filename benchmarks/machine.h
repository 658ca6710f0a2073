#ifndef BENCHMARKS_MACHINE_H
#define BENCHMARKS_MACHINE_H

#include <string>

namespace dstar {

// One line that says what machine the figures were measured on: processor,
// cores this process may use, memory, system and kernel.
std::string describeMachine();

} // namespace dstar

#endif
