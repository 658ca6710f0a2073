#ifndef LINK_PROGRAM_PLATFORM_H
#define LINK_PROGRAM_PLATFORM_H

#include <string>
#include <vector>

namespace dstar {

// What a program must set up with its system before it runs: its command line as
// UTF-8, the signals of a failed write, its standard streams. One file for POSIX
// (program_platform_posix.cpp), one for Windows (program_platform_windows.cpp).
// The stop signals are stop_signals.h's.

// Every argument, the program's path first, as UTF-8: on Windows from the UTF-16
// command line that Windows hands over, elsewhere argv's bytes as they stand.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// From now on a write to a closed pipe (SIGPIPE) or beyond the file size limit
// (SIGXFSZ) fails with its error (EPIPE, EFBIG) instead of ending the program, so
// that the program can say so, end its files, and a sender its stream. At the
// top of main. Nothing where they do not exist.
void ignoreOutputSignals();

// Puts a descriptor that cannot be written on each of standard input, output and
// error that the program was started without, so that no file or socket it opens
// takes their place, and a write to one that was closed fails. Nothing on Windows.
void guardStandardStreams();

} // namespace dstar

#endif
