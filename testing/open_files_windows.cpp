/*
 * Counts the C runtime's open descriptors by probing their numbers, and supplies a limit that
 * changes nothing.
 */
#include "testing/open_files.h"

#include <io.h>

namespace dstar {

size_t openFileCount()
{
    size_t count = 0;
    for (int handle = 0; handle < 8192; ++handle) {
        // A result of -1 means that no descriptor is open under this number.
        if (::_get_osfhandle(handle) != -1)
            ++count;
    }
    return count;
}

OpenFileLimit::OpenFileLimit(size_t) : previousLimit(0)
{
}

OpenFileLimit::~OpenFileLimit()
{
}

bool OpenFileLimit::limitsAnything()
{
    return false;
}

} // namespace dstar
