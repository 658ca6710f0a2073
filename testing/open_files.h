#ifndef TESTING_OPEN_FILES_H
#define TESTING_OPEN_FILES_H

#include <cstddef>
#include <cstdint>

namespace dstar {

// How many file descriptors this process holds open now (from /proc/self/fd; on
// Windows, the C runtime's descriptors).
size_t openFileCount();

// While it lives, this process can open at most extra more files at a time than it
// holds at construction: any open beyond them fails with EMFILE. Windows has no
// such limit: there it limits nothing (limitsAnything is false).
class OpenFileLimit {
public:
    explicit OpenFileLimit(size_t extra);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

    static bool limitsAnything();

private:
    uint64_t previousLimit; // the soft limit before
};

} // namespace dstar

#endif
