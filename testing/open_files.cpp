#include "testing/open_files.h"

#include <dirent.h>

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
