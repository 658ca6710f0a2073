#ifndef TESTING_SCRATCH_FOLDER_H
#define TESTING_SCRATCH_FOLDER_H

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

// A folder of its own under /tmp for the files a test hands to a program; removed
// with everything in it at destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes a file of the folder (name may not hold a "/") and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string write(const std::string& name, const Bytes& content) const;

    const std::string path;
};

// A new empty folder of its own (under /tmp; on Windows in the user's temporary
// folder, with "/" between the names as on Linux); empty when none could be made.
std::string makeScratchFolder();

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string readFile(const std::string& path);

// The names of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> filesIn(const std::string& folder);

} // namespace dstar

#endif
