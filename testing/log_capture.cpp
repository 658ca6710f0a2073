#include "testing/log_capture.h"

#include <wx/log.h>

LogCapture::LogCapture() : buffer(new wxLogBuffer), previous(wxLog::SetActiveTarget(buffer))
{
    wxLog::EnableLogging(true);
}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(previous);
    delete buffer;
}

std::string LogCapture::text() const
{
    return buffer->GetBuffer().utf8_string();
}

size_t LogCapture::count(const std::string& needle) const
{
    return occurrences(text(), needle);
}

size_t occurrences(const std::string& text, const std::string& needle)
{
    size_t found = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++found;
    return found;
}
