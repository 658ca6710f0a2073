#ifndef DSVTDUMP_WRITABLE_FILE_H
#define DSVTDUMP_WRITABLE_FILE_H

#include <string>

namespace dstar {

// How a failed write of a file is said: "unable to write the file "NAME": REASON".
std::string writeFailure(const std::string& fileName, const std::string& reason);

// Whether a file of this name (UTF-8) can be written, as far as can be told
// before writing it, so that a program can say so at start: false with error
// (as writeFailure says it) for an empty name, a folder's, or one that cannot be
// opened for writing. A file it makes to find out is removed again.
bool checkWritableFile(const std::string& fileName, std::string& error);

} // namespace dstar

#endif
