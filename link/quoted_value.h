#ifndef LINK_QUOTED_VALUE_H
#define LINK_QUOTED_VALUE_H

#include <cstddef>
#include <string>

#include <wx/string.h>

namespace dstar {

// A value as a refusal quotes it: in double quotes, every character outside
// printable ASCII written as \xNN, \uNNNN or \UNNNNNNNN, so that the line prints
// the same in every locale; a value longer than QUOTED_VALUE_LIMIT characters is
// cut there and followed by its length, as in "AAAA..."... (131072 characters).
std::string quotedValue(const wxString& value);

constexpr size_t QUOTED_VALUE_LIMIT = 64;

} // namespace dstar

#endif
