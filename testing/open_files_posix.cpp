#include "testing/open_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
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
    rlimit limited;
    ::getrlimit(RLIMIT_NOFILE, &limited);
    previousLimit = uint64_t(limited.rlim_cur);
    // A new descriptor takes the lowest free number, and the limit bounds that
    // number: with the lowest free one at n, a limit of n + extra lets extra more
    // files be open together.
    const int lowestFree = ::fcntl(0, F_DUPFD, 0);
    ::close(lowestFree);
    limited.rlim_cur = rlim_t(lowestFree) + extra;
    ::setrlimit(RLIMIT_NOFILE, &limited);
}

OpenFileLimit::~OpenFileLimit()
{
    rlimit restored;
    ::getrlimit(RLIMIT_NOFILE, &restored);
    restored.rlim_cur = rlim_t(previousLimit);
    ::setrlimit(RLIMIT_NOFILE, &restored);
}

bool OpenFileLimit::limitsAnything()
{
    return true;
}

} // namespace dstar
