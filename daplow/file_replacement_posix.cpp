/*
 * Maps the header's three functions onto lstat, stat, chmod and rename. They share no state, and
 * entryAt and replaceFileWith leave the reason of a failure in errno.
 */
#include "daplow/file_replacement.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace dstar {

bool entryAt(const wxString& name, NameEntry& entry)
{
    struct stat status;
    if (::lstat(name.fn_str(), &status) != 0) {
        entry = NameEntry::NOTHING;
        return errno == ENOENT;
    }
    if (S_ISREG(status.st_mode))
        entry = NameEntry::REGULAR_FILE;
    else if (S_ISDIR(status.st_mode))
        entry = NameEntry::FOLDER;
    else if (S_ISLNK(status.st_mode))
        entry = NameEntry::LINK;
    else if (S_ISFIFO(status.st_mode))
        entry = NameEntry::PIPE;
    else if (S_ISSOCK(status.st_mode))
        entry = NameEntry::SOCKET;
    else
        entry = NameEntry::DEVICE;
    return true;
}

void takePermissionsFor(const wxString& newFile, const wxString& target)
{
    mode_t mode = 0;
    struct stat status;
    // Unlike the lstat in entryAt, stat follows a link, so the mode is that of the file it leads
    // to.
    if (::stat(target.fn_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    } else {
        // umask tells the old mask only by setting a new one, so it is put back at once. A mask of
        // 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(newFile.fn_str(), mode);
}

bool replaceFileWith(const wxString& newFile, const wxString& target)
{
    return std::rename(newFile.fn_str(), target.fn_str()) == 0;
}

} // namespace dstar
