#ifndef DAPLOW_FILE_REPLACEMENT_H
#define DAPLOW_FILE_REPLACEMENT_H

#include <wx/string.h>

namespace dstar {

// A file written under a name of its own beside the one it is to replace, then put
// in its place whole. One file for POSIX (file_replacement_posix.cpp), one for
// Windows (file_replacement_windows.cpp); the names are opened as wxWidgets opens
// them.

// What stands at a name: the entry itself, not what a link there leads to.
enum class NameEntry {
    NOTHING,
    REGULAR_FILE,
    FOLDER,
    LINK,   // a symbolic link (on Windows also a junction), whether or not it leads anywhere
    DEVICE, // /dev/null, a terminal, NUL
    PIPE,
    SOCKET,
};

// What stands at name. False (errno says why) when that cannot be told, as when
// a folder on the way may not be searched or a name in it is too long; a name
// whose folder does not exist has NOTHING.
bool entryAt(const wxString& name, NameEntry& entry);

// Gives the new file the permissions of the file it replaces, or where there is
// none, those that a new file of that name would get (rw for all, less the umask).
void takePermissionsFor(const wxString& newFile, const wxString& target);

// Renames newFile to target in place of any file of that name, in one step where
// the system allows it. False (errno says why) when it fails.
bool replaceFileWith(const wxString& newFile, const wxString& target);

} // namespace dstar

#endif
