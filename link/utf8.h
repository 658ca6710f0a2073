#ifndef LINK_UTF8_H
#define LINK_UTF8_H

// Plain functions of bytes, with no wxWidgets: the library `utf8`, which the
// libraries without wxWidgets link too.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dstar {

// The length (1 to 4) of the well-formed UTF-8 sequence that begins at bytes, of
// which `available` (at least 1) are at hand; 0 where none begins there: a
// continuation byte, a lead byte that UTF-8 never has (C0, C1, F5 to FF), an
// overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short.
size_t utf8SequenceLength(const uint8_t* bytes, size_t available);

// The code point of the well-formed sequence of length bytes (utf8SequenceLength's)
// that begins at bytes.
uint32_t utf8CodePoint(const uint8_t* bytes, size_t length);

// Whether text is well-formed UTF-8 from its first byte to its last.
bool isUtf8(const std::string& text);

} // namespace dstar

#endif
