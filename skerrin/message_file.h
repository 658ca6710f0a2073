#ifndef SKERRIN_MESSAGE_FILE_H
#define SKERRIN_MESSAGE_FILE_H

#include <wx/string.h>

namespace dstar {

// The message of a -file: the first line of a text file (FirstLine), read no
// further than that line needs, so that a large file or an endless pipe costs no
// more than a short file. False, with the reason to show, when the file cannot be
// read (an empty name, a folder, a file that cannot be opened or read), or when it
// has a byte-order mark and its first line holds a code unit that the mark's
// encoding does not allow: sending what the library makes of such a line (nothing)
// would blank the message. The library's own messages are held back.
bool readMessageFile(const wxString& fileName, wxString& line, wxString& reason);

} // namespace dstar

#endif
