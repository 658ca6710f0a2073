/*
 * Works byte by byte in a single pass, each byte judged on its own value, so the result depends on
 * no encoding or locale.
 */
#include "dsvtdump/terminal_text.h"

#include <cstdint>

namespace dstar {

std::string terminalText(const std::string& bytes)
{
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Unsigned before the shift: a negative char would index HEX out of range.
        const uint8_t code = uint8_t(byte);
        if (byte == '\\') {
            text += "\\\\";
        } else if (code >= 0x20 && code < 0x7F) {
            text += byte;
        } else {
            text += "\\x";
            text += HEX[code >> 4];
            text += HEX[code & 0x0F];
        }
    }
    return text;
}

} // namespace dstar
