#ifndef SKERRIN_MESSAGE_FILE_H
#define SKERRIN_MESSAGE_FILE_H

#include <wx/string.h>

namespace dstar {

// The message of a -file: the first line of a text file (FirstLine), read no
// further than that line needs. False, with the reason to show (naming the
// file), when it cannot be opened or read, or a byte-order mark's encoding
// does not allow a code unit of its first line (unopened: the reason is then
// the detail, ""FILE": REASON", that goes before the fixed refusal), or when
// that line holds a control character (a binary file, /dev/zero). The
// library's own messages are held back.
bool readMessageFile(const wxString& fileName, wxString& line, wxString& reason, bool& unopened);

} // namespace dstar

#endif
