#ifndef TESTING_LOG_CAPTURE_H
#define TESTING_LOG_CAPTURE_H

#include <cstddef>
#include <string>

class wxLog;
class wxLogBuffer;

// Collects everything logged through wxWidgets while it lives, in place of the
// default log target; the previous target comes back at destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    size_t count(const std::string& needle) const;

private:
    wxLogBuffer* buffer;
    wxLog* previous;
};

// How often needle stands in text.
size_t occurrences(const std::string& text, const std::string& needle);

#endif
