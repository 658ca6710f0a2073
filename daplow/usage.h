#ifndef DAPLOW_USAGE_H
#define DAPLOW_USAGE_H

namespace dstar {

// The line of a command line that daplow refuses, and its --help; daplow.1.in
// says the same at length.
extern const char DAPLOW_USAGE[];
extern const char DAPLOW_HELP[];

} // namespace dstar

#endif
