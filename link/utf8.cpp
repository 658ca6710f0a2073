#include "link/utf8.h"

namespace dstar {

size_t utf8SequenceLength(const uint8_t* bytes, size_t available)
{
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // The second byte's range narrows after E0, ED, F0 and F4: no overlong forms,
    // no surrogates, nothing above U+10FFFF.
    size_t length;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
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
    // The length is compared first, so that bytes[1] is read only when it is at hand.
    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    // Bytes after the second have the full continuation range whatever the lead.
    for (size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    }
    return length;
}

uint32_t utf8CodePoint(const uint8_t* bytes, size_t length)
{
    static const uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t character = bytes[0] & LEAD_BITS[length];
    for (size_t i = 1; i < length; ++i)
        character = (character << 6) | (bytes[i] & 0x3F);
    return character;
}

bool isUtf8(const std::string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(bytes + i, text.size() - i);
        if (length == 0)
            return false;
        // length is at least 1 here, so the loop moves on and ends exactly at the end of the text.
        i += length;
    }
    return true;
}

} // namespace dstar
