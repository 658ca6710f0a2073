/*
 * Carries permission bits over with stat and chmod, and swaps the name with one rename.
 */
#include "daplow/file_replacement.h"

#include <cstdio>
#include <sys/stat.h>

namespace dstar {

void takePermissionsFor(const wxString& newFile, const wxString& target)
{
    mode_t mode = 0;
    struct stat status;
    if (::stat(target.fn_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once.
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
