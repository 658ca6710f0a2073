#include "audio/file_offset.h"

#include <sys/types.h>

namespace dstar {

int64_t seekFileEnd(std::FILE* file)
{
    // off_t has 32 bits on armhf, where ftello fails with EOVERFLOW beyond them.
    if (::fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return int64_t(::ftello(file));
}

} // namespace dstar
