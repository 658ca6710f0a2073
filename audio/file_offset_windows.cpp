/*
 * Finds a file's length through Windows' 64-bit seek and tell calls.
 */
#include "audio/file_offset.h"

namespace dstar {

int64_t seekFileEnd(std::FILE* file)
{
    if (::_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    return int64_t(::_ftelli64(file));
}

} // namespace dstar
