#include "testing/open_files.h"

#ifdef _WIN32
#include <io.h>

namespace dstar {

size_t openFileCount()
{
    size_t count = 0;
    for (int handle = 0; handle < 8192; ++handle) {
        if (::_get_osfhandle(handle) != -1)
            ++count;
    }
    return count;
}

OpenFileLimit::OpenFileLimit(size_t)
{
}

OpenFileLimit::~OpenFileLimit()
{
}
} // namespace dstar
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dstar {

size_t openFileCount()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    size_t count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(folder);
    return count - 1; // the folder's own descriptor
}

OpenFileLimit::OpenFileLimit(size_t extra)
{
    ::getrlimit(RLIMIT_NOFILE, &previous);
    // A new descriptor takes the lowest free number, and the limit bounds that
    // number: with the lowest free one at n, a limit of n + extra lets extra more
    // files be open together.
    const int lowestFree = ::fcntl(0, F_DUPFD, 0);
    ::close(lowestFree);
    rlimit limited = previous;
    limited.rlim_cur = rlim_t(lowestFree) + extra;
    ::setrlimit(RLIMIT_NOFILE, &limited);
}

OpenFileLimit::~OpenFileLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &previous);
}
} // namespace dstar
#endif
