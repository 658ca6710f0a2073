#include "skerrin/message_file.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "skerrin/first_line.h"

namespace dstar {

bool readMessageFile(const wxString& fileName, wxString& line)
{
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
    line = firstLine.text();
    return true;
}

} // namespace dstar
