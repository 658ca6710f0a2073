#ifndef DAPLOW_FILE_REPLACEMENT_H
#define DAPLOW_FILE_REPLACEMENT_H

#include <wx/string.h>

namespace dstar {

// A file written under a name of its own beside the one it is to replace, then put
// in its place whole. One file for POSIX (file_replacement_posix.cpp), one for
// Windows (file_replacement_windows.cpp); the names are opened as wxWidgets opens
// them.

// Gives the new file the permissions of the file it replaces, or where there is
// none, those that a new file of that name would get (rw for all, less the umask).
void takePermissionsFor(const wxString& newFile, const wxString& target);

// Renames newFile to target in place of any file of that name, in one step where
// the system allows it. False (errno says why) when it fails.
bool replaceFileWith(const wxString& newFile, const wxString& target);

} // namespace dstar

#endif
