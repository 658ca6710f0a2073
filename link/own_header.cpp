/*
 * Builds a header for the repeater's own streams and hands its ownership to the caller; fields not
 * filled here keep StreamHeader's initial values.
 */
#include "link/own_header.h"

#include "link/callsign.h"

namespace dstar {

namespace {
constexpr char YOUR_CALL[] = "CQCQCQ  ";
constexpr char MY_SUFFIX[] = "INFO";
} // namespace

std::unique_ptr<StreamHeader> ownHeader(const wxString& callsign)
{
    std::unique_ptr<StreamHeader> header(new StreamHeader);
    fillCallsignField(header->myCall, callsign);
    fillCallsignField(header->mySuffix, MY_SUFFIX);
    fillCallsignField(header->yourCall, YOUR_CALL);
    return header;
}

} // namespace dstar
