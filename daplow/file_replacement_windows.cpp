#include "daplow/file_replacement.h"

#include <cerrno>
#include <windows.h>

namespace dstar {

void takePermissionsFor(const wxString&, const wxString&)
{
    // A new file takes the permissions of its folder.
}

bool replaceFileWith(const wxString& newFile, const wxString& target)
{
    if (MoveFileExW(newFile.wc_str(), target.wc_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

} // namespace dstar
