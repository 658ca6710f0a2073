#include "daplow/file_replacement.h"

#include <cerrno>
#include <windows.h>

namespace dstar {

namespace {

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EIO;
    }
}

// Whether the reparse point at name is a link: a symbolic link or a junction,
// not a file that a storage service keeps in a reparse point of its own.
bool isLink(const wxString& name)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name.wc_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

} // namespace

bool entryAt(const wxString& name, NameEntry& entry)
{
    entry = NameEntry::NOTHING;
    // Opened for nothing but a look, the link itself rather than what it leads to.
    const HANDLE handle =
        CreateFileW(name.wc_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true;
        errno = errnoOf(error);
        return false;
    }
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION information;
    const bool described = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (type == FILE_TYPE_CHAR) {
        entry = NameEntry::DEVICE;
    } else if (type == FILE_TYPE_PIPE) {
        entry = NameEntry::PIPE;
    } else if (type != FILE_TYPE_DISK || !described) {
        entry = NameEntry::DEVICE;
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && isLink(name)) {
        entry = NameEntry::LINK;
    } else {
        entry = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameEntry::FOLDER
                                                                               : NameEntry::REGULAR_FILE;
    }
    return true;
}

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
