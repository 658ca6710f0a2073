#include "testing/bytes.h"

#include <cstdio>

namespace dstar {

std::string hexText(const Bytes& bytes)
{
    std::string text;
    char piece[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(piece, sizeof piece, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += piece;
    }
    return text;
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace dstar
