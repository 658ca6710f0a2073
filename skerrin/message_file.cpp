#include "skerrin/message_file.h"

#include <string>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "skerrin/first_line.h"

namespace dstar {

bool readMessageFile(const wxString& fileName, wxString& line, wxString& reason)
{
    reason = "unable to open the file";
    if (fileName.IsEmpty())
        return false; // the library would stop on an assertion
    if (wxDirExists(fileName))
        return false;
    wxLogNull quiet;
    wxFile file;
    if (!file.Open(fileName, wxFile::read))
        return false;
    FirstLine firstLine;
    char chunk[4096];
    for (;;) {
        const ssize_t length = file.Read(chunk, sizeof chunk);
        if (length == wxInvalidOffset)
            return false;
        if (length == 0 || !firstLine.add(chunk, size_t(length)))
            break;
    }
    file.Close();
    size_t offset = 0;
    std::string encoding;
    if (firstLine.findBadUnit(offset, encoding)) {
        reason = "the file " + fileName + " is not valid " + wxString(encoding) + " at byte " +
            wxString(std::to_string(offset));
        return false;
    }
    line = firstLine.text();
    return true;
}

} // namespace dstar
