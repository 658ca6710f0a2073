/*
 * Builds one JSON object by appending to a single string that starts as an open brace. The method
 * of a field writes the comma and the name through key(), then the value, and returns the object
 * so that calls chain. The closing brace is added by line() to a copy, so more fields can still
 * follow.
 */
#include "dsvtdump/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "link/utf8.h"

namespace dstar {

namespace {

void appendQuoted(std::string& out, const std::string& value)
{
    out += '"';
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(value.data());
    for (size_t i = 0; i < value.size();) {
        const uint8_t byte = bytes[i];
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            const size_t length = utf8SequenceLength(bytes + i, value.size() - i);
            if (length == 0) {
                out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
                // One byte is passed over and the next is judged afresh, so ED A0 80 becomes three
                // U+FFFD.
                ++i;
                continue;
            }
            out.append(value, i, length);
            i += length;
            continue;
        }
        ++i;
    }
    out += '"';
}

} // namespace

void JsonLine::key(const char* name)
{
    // A body of one character is the open brace alone, so the first field gets no comma.
    if (body.size() > 1)
        body += ',';
    body += '"';
    body += name;
    body += "\":";
}

JsonLine& JsonLine::text(const char* name, const std::string& value)
{
    key(name);
    appendQuoted(body, value);
    return *this;
}

JsonLine& JsonLine::number(const char* name, uint64_t value)
{
    key(name);
    body += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::real(const char* name, double value)
{
    if (!std::isfinite(value))
        return null(name);
    key(name);
    char digits[32];
    // Gives the shortest digits that read back as the same double, with no terminating nul, so the
    // string ends at written.ptr. 441.0 comes out as 441 and gets its .0 below, while 4.5 stays as
    // it is.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    const std::string shortest(digits, written.ptr);
    body += shortest;
    if (shortest.find_first_of(".e") == std::string::npos)
        body += ".0"; // a real stays a real to a reader that tells them apart
    return *this;
}

JsonLine& JsonLine::boolean(const char* name, bool value)
{
    key(name);
    body += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::null(const char* name)
{
    key(name);
    body += "null";
    return *this;
}

JsonLine& JsonLine::object(const char* name, const JsonLine& inner)
{
    key(name);
    body += inner.line();
    return *this;
}

} // namespace dstar
