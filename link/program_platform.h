#ifndef LINK_PROGRAM_PLATFORM_H
#define LINK_PROGRAM_PLATFORM_H

#include <string>
#include <vector>

namespace dstar {

// What a program must set up with its system before it runs: its command line as
// UTF-8, and what an interrupt does. One file for POSIX
// (program_platform_posix.cpp), one for Windows (program_platform_windows.cpp).

// Every argument, the program's path first, as UTF-8: on Windows from the UTF-16
// command line that Windows hands over, elsewhere argv's bytes as they stand.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// From now on an interrupt (Ctrl-C, SIGINT) or a request to end (SIGTERM) calls
// handler, which may only set a flag, instead of ending the program.
void onInterrupt(void (*handler)(int));

} // namespace dstar

#endif
