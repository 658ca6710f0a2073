#include "testing/next_allocation.h"

#include <cstdlib>
#include <new>

namespace dstar {

// No sanitizer or memcheck takes part on Windows: the C library's heap.

void* nextNew(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* nextNewArray(std::size_t size)
{
    return nextNew(size);
}

void nextDelete(void* memory) noexcept
{
    std::free(memory);
}

void nextDeleteArray(void* memory) noexcept
{
    std::free(memory);
}

} // namespace dstar
