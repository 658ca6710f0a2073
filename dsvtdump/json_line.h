#ifndef DSVTDUMP_JSON_LINE_H
#define DSVTDUMP_JSON_LINE_H

#include <cstdint>
#include <string>

namespace dstar {

// One JSON object written field by field, in the order given, on one line: the
// reports' JSON, made without building a tree first (a flood of short streams
// makes one a stream). Texts are escaped, and bytes that are not UTF-8 become
// U+FFFD, so that the line parses whatever was received. Names are the caller's
// own and are written as given.
class JsonLine {
public:
    JsonLine& text(const char* name, const std::string& value);
    JsonLine& number(const char* name, uint64_t value);
    JsonLine& real(const char* name, double value); // null when not finite
    JsonLine& boolean(const char* name, bool value);
    JsonLine& null(const char* name);
    JsonLine& object(const char* name, const JsonLine& inner);

    // The object, without a newline.
    std::string line() const { return body + "}"; }

private:
    void key(const char* name);

    std::string body = "{";
};

} // namespace dstar

#endif
