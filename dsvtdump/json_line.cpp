#include "dsvtdump/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace dstar {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[0], 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8Length(const unsigned char* bytes, size_t available)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    }
    return length;
}

void appendQuoted(std::string& out, const std::string& value)
{
    out += '"';
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value.data());
    for (size_t i = 0; i < value.size();) {
        const unsigned char byte = bytes[i];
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
            const size_t length = utf8Length(bytes + i, value.size() - i);
            if (length == 0) {
                out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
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
