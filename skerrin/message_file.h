#ifndef SKERRIN_MESSAGE_FILE_H
#define SKERRIN_MESSAGE_FILE_H

#include <wx/string.h>

namespace dstar {

// The message of a -file: the first line of a text file (FirstLine), read no
// further than that line needs, so that a large file or an endless pipe costs no
// more than a short file. False when the file cannot be read: an empty name, a
// folder, or a file that cannot be opened or read.
// The library's own messages about it are held back: the caller reports the
// failure in its own words.
bool readMessageFile(const wxString& fileName, wxString& line);

} // namespace dstar

#endif
