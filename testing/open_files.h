#ifndef TESTING_OPEN_FILES_H
#define TESTING_OPEN_FILES_H

#include <cstddef>
#include <sys/resource.h>

// How many file descriptors this process holds open now (from /proc/self/fd).
size_t openFileCount();

// While it lives, this process can open at most extra more files at a time than it
// holds at construction: any open beyond them fails with EMFILE.
class OpenFileLimit {
public:
    explicit OpenFileLimit(size_t extra);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit previous;
};

#endif
