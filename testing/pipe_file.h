#ifndef TESTING_PIPE_FILE_H
#define TESTING_PIPE_FILE_H

#include <string>

#include "testing/bytes.h"

namespace dstar {

// A named pipe in place of an input file, so that a test decides when the program
// gets each part of its input, and can act on it while it waits there.
class PipeFile {
public:
    explicit PipeFile(const std::string& path);
    ~PipeFile();
    PipeFile(const PipeFile&) = delete;
    PipeFile& operator=(const PipeFile&) = delete;

    const std::string& path() const { return pipePath; }
    // Waits at most timeoutMs for the program to open the pipe for reading.
    bool waitForReader(int timeoutMs);
    bool write(const std::string& bytes);
    bool write(const Bytes& bytes);
    // The program then reads the end of its file.
    void close();

private:
    std::string pipePath;
    int handle;
};

} // namespace dstar

#endif
