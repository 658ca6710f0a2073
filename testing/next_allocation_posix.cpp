#include "testing/next_allocation.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <type_traits>

namespace dstar {

namespace {

using New = void* (*)(std::size_t);
using Delete = void (*)(void*);

// The next definition of a mangled name after this program's own.
template <typename Function>
Function next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "next_allocation: no %s after the program's own\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// operator new's mangled names take size_t's type: unsigned long (m) or
// unsigned int (j). The type, not its width: on armhf both are 32 bits and
// size_t is unsigned int.
constexpr bool LONG_SIZE = std::is_same<std::size_t, unsigned long>::value;

} // namespace

void* nextNew(std::size_t size)
{
    static const New function = next<New>(LONG_SIZE ? "_Znwm" : "_Znwj");
    return function(size);
}

void* nextNewArray(std::size_t size)
{
    static const New function = next<New>(LONG_SIZE ? "_Znam" : "_Znaj");
    return function(size);
}

void nextDelete(void* memory) noexcept
{
    static const Delete function = next<Delete>("_ZdlPv");
    function(memory);
}

void nextDeleteArray(void* memory) noexcept
{
    static const Delete function = next<Delete>("_ZdaPv");
    function(memory);
}

} // namespace dstar
