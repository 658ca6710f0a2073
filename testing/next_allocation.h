#ifndef TESTING_NEXT_ALLOCATION_H
#define TESTING_NEXT_ALLOCATION_H

// The allocation functions that a test program's own replacement of the global
// operator new hands each request on to: those the program would have had
// without it (the C++ library's, or a sanitizer's or memcheck's in their
// place), so that their checks of every allocation still stand. A new and its
// delete must be of a pair: nextNew with nextDelete, nextNewArray with
// nextDeleteArray.

#include <cstddef>

namespace dstar {

// Each throws std::bad_alloc where the memory cannot be had, as new does.
void* nextNew(std::size_t size);
void* nextNewArray(std::size_t size);
void nextDelete(void* memory) noexcept;
void nextDeleteArray(void* memory) noexcept;

} // namespace dstar

#endif
