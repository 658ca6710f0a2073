#ifndef TESTING_LOG_CAPTURE_H
#define TESTING_LOG_CAPTURE_H

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

class wxLog;
class wxLogStream;

namespace dstar {

// Collects everything logged through wxWidgets while it lives, in place of the
// default log target; the previous target comes back at destruction, and what was
// collected is not printed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    size_t count(const std::string& needle) const;

private:
    std::ostringstream stream;
    wxLogStream* target;
    wxLog* previous;
};

// How often needle stands in text.
size_t occurrences(const std::string& text, const std::string& needle);

} // namespace dstar

#endif
