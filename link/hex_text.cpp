/*
 * Renders raw bytes as readable text, one output form per function, with no locale involved.
 */
#include "link/hex_text.h"

namespace dstar {

std::string spacedHex(const uint8_t* bytes, size_t length)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        if (i > 0)
            text += ' ';
        // High half first: 0x9A gives index 9, then 10, so "9A".
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

std::string dottedText(const uint8_t* bytes, size_t length)
{
    std::string text;
    text.reserve(length);
    // The range test replaces isprint, whose answer varies with the locale.
    for (size_t i = 0; i < length; ++i)
        text += bytes[i] >= 0x20 && bytes[i] <= 0x7E ? char(bytes[i]) : '.';
    return text;
}

} // namespace dstar
