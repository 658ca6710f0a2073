#ifndef TESTING_OPEN_FILES_H
#define TESTING_OPEN_FILES_H

#include <cstddef>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace dstar {

// How many file descriptors this process holds open now (from /proc/self/fd; on
// Windows, the C runtime's descriptors).
size_t openFileCount();

// While it lives, this process can open at most extra more files at a time than it
// holds at construction: any open beyond them fails with EMFILE. Windows has no
// such limit: there it limits nothing.
class OpenFileLimit {
public:
    explicit OpenFileLimit(size_t extra);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
#ifndef _WIN32
    rlimit previous;
#endif
};

} // namespace dstar

#endif
