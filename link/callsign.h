#ifndef LINK_CALLSIGN_H
#define LINK_CALLSIGN_H

#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

namespace dstar {

// The repeater callsign as the programs take it from their first argument: every
// "_" becomes a space, then the text is filled with spaces or cut to 8 characters,
// then put in upper case.
wxString normaliseRepeater(const wxString& argument);
// Whether an argument names no repeater: its callsign would go out as blanks
// (an empty argument, or spaces and "_" alone within its first 8 characters).
bool namesNoRepeater(const wxString& argument);

// The gateway callsign of a repeater: its first 7 characters and "G".
wxString gatewayCallsignOf(const wxString& callsign);

// Fills a fixed-width callsign or suffix field: spaces first, then the low 8 bits
// of each character of text, as far as the field reaches.
void fillCallsignField(uint8_t* field, size_t width, const wxString& text);

template <size_t N>
void fillCallsignField(std::array<uint8_t, N>& field, const wxString& text)
{
    fillCallsignField(field.data(), N, text);
}

} // namespace dstar

#endif
