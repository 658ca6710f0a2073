/*
 * Turns bytes into spaced hex text, and text into its raw bytes.
 */
#include "testing/bytes.h"

#include "link/hex_text.h"

namespace dstar {

std::string hexText(const Bytes& bytes)
{
    return spacedHex(bytes);
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace dstar
