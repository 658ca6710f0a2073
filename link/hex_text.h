#ifndef LINK_HEX_TEXT_H
#define LINK_HEX_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace dstar {

// Bytes as the programs show them to a person: two upper-case hex digits each,
// one space between them ("44 53 56 54"); empty for no bytes.
std::string spacedHex(const uint8_t* bytes, size_t length);

template <class Container>
std::string spacedHex(const Container& bytes)
{
    return spacedHex(bytes.data(), bytes.size());
}

// The same bytes as text beside the hex: those printable in the C locale (0x20
// to 0x7E) as themselves, every other as ".".
std::string dottedText(const uint8_t* bytes, size_t length);

template <class Container>
std::string dottedText(const Container& bytes)
{
    return dottedText(bytes.data(), bytes.size());
}

} // namespace dstar

#endif
