#ifndef LINK_OWN_HEADER_H
#define LINK_OWN_HEADER_H

#include <memory>

#include <wx/string.h>

#include "link/stream_header.h"

namespace dstar {

// The radio header of a stream that a repeater sends in its own name, as an
// announcement: from the repeater's callsign with the suffix INFO, to CQCQCQ,
// flags 00 00 00. callsign: the normalised repeater callsign (8 characters).
// The repeater fields are left for the stream sender to fill.
std::unique_ptr<StreamHeader> ownHeader(const wxString& callsign);

} // namespace dstar

#endif
