#include "skerrin/message_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "skerrin/first_line.h"

namespace dstar {

namespace {

// The first character of text that a radio's display cannot show as text: a
// control character of ASCII or Latin-1 (NUL, a tab, DEL, 0x80 to 0x9F).
// False when there is none.
bool findControlCharacter(const wxString& text, size_t& position, uint32_t& code)
{
    position = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++position) {
        code = static_cast<uint32_t>((*it).GetValue());
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return true;
    }
    return false;
}

wxString quotedName(const wxString& fileName)
{
    return "\"" + fileName + "\"";
}

} // namespace

bool readMessageFile(const wxString& fileName, wxString& line, wxString& reason, bool& unopened)
{
    const wxString named = quotedName(fileName) + ": ";
    unopened = true;
    if (fileName.IsEmpty()) { // the library would stop on an assertion
        reason = named + std::strerror(ENOENT);
        return false;
    }
    if (wxDirExists(fileName)) {
        reason = named + "it is a folder";
        return false;
    }
    wxLogNull quiet;
    wxFile file;
    errno = 0;
    if (!file.Open(fileName, wxFile::read)) {
        reason = named + std::strerror(errno);
        return false;
    }
    FirstLine firstLine;
    char chunk[4096];
    for (;;) {
        errno = 0;
        const ssize_t length = file.Read(chunk, sizeof chunk);
        if (length == wxInvalidOffset) {
            reason = named + "unable to read it: " + std::strerror(errno);
            return false;
        }
        if (length == 0 || !firstLine.add(chunk, size_t(length)))
            break;
    }
    file.Close();
    // A first line that its byte-order mark's encoding does not allow is one
    // that the file's text cannot be opened as: still a file not opened.
    size_t offset = 0;
    std::string encoding;
    if (firstLine.findBadUnit(offset, encoding)) {
        reason =
            named + "it is not valid " + wxString(encoding) + " at byte " + wxString(std::to_string(offset));
        return false;
    }
    unopened = false;
    const wxString text = firstLine.text();
    size_t position = 0;
    uint32_t code = 0;
    if (findControlCharacter(text, position, code)) {
        reason = wxString::Format("the file %s is not text: its first line holds the control character "
                                  "0x%02X at character %u",
                                  quotedName(fileName), unsigned(code), unsigned(position + 1));
        return false;
    }
    line = text;
    return true;
}

} // namespace dstar
