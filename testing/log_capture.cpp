/*
 * Swaps wxWidgets' active log target for one that writes to a string stream, which text and count
 * then read.
 */
#include "testing/log_capture.h"

#include <wx/log.h>

namespace dstar {

LogCapture::LogCapture() : target(new wxLogStream(&stream)), previous(wxLog::SetActiveTarget(target))
{
    wxLog::EnableLogging(true);
}

LogCapture::~LogCapture()
{
    // The old target goes back before the delete, so that wxWidgets is not left with a deleted
    // one.
    wxLog::SetActiveTarget(previous);
    delete target;
}

std::string LogCapture::text() const
{
    return stream.str();
}

size_t LogCapture::count(const std::string& needle) const
{
    return occurrences(text(), needle);
}

size_t occurrences(const std::string& text, const std::string& needle)
{
    size_t found = 0;
    // Matches do not overlap: "aa" is found once in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++found;
    return found;
}

} // namespace dstar
