#ifndef TESTING_OPEN_FILES_H
#define TESTING_OPEN_FILES_H

#include <cstddef>

// How many file descriptors this process holds open now (from /proc/self/fd).
size_t openFileCount();

#endif
