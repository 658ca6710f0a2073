/*
 * Turns a value into a quoted line fragment in two steps: codesOf joins surrogate pairs into whole
 * characters, then quotedValue escapes and cuts by those characters. The limit and the reported
 * length therefore agree whatever the width of wxString's units.
 */
#include "link/quoted_value.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace dstar {

namespace {

// The characters of text by their codes, a UTF-16 surrogate pair (as wxString
// holds text on Windows) taken as the one character it stands for.
std::vector<uint32_t> codesOf(const wxString& text)
{
    std::vector<uint32_t> codes;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        uint32_t code = static_cast<uint32_t>((*it).GetValue());
        wxString::const_iterator next = it + 1;
        if (code >= 0xD800 && code <= 0xDBFF && next != text.end()) {
            const uint32_t low = static_cast<uint32_t>((*next).GetValue());
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Moving it to the low
                // half makes the loop's step skip it.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                it = next;
            }
        }
        codes.push_back(code);
    }
    return codes;
}

} // namespace

std::string quotedValue(const wxString& value)
{
    const std::vector<uint32_t> codes = codesOf(value);
    std::string out = "\"";
    // The limit counts characters before escaping, so the output may be longer than 64.
    for (size_t i = 0; i < codes.size() && i < QUOTED_VALUE_LIMIT; ++i) {
        const uint32_t code = codes[i];
        if (code >= 0x20 && code <= 0x7E) {
            out += static_cast<char>(code);
            continue;
        }
        // The longest escape, \U with eight digits, takes 11 bytes with its terminator.
        char escaped[16];
        if (code < 0x100)
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(code));
        else if (code < 0x10000)
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
        else
            std::snprintf(escaped, sizeof escaped, "\\U%08X", static_cast<unsigned>(code));
        out += escaped;
    }
    out += "\"";
    if (codes.size() > QUOTED_VALUE_LIMIT)
        out += "... (" + std::to_string(codes.size()) + " characters)";
    return out;
}

} // namespace dstar
