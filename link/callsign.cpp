/*
 * Shapes callsign text for fixed-width fields. gatewayCallsignOf counts on a callsign already
 * normalised to 8 characters: with a shorter one the G would land too far left.
 */
#include "link/callsign.h"

#include <algorithm>

namespace dstar {

namespace {
constexpr size_t REPEATER_WIDTH = 8;
}

wxString normaliseRepeater(const wxString& argument)
{
    wxString callsign = argument;
    callsign.Replace("_", " ", true);
    callsign.resize(REPEATER_WIDTH, ' ');
    callsign.MakeUpper();
    return callsign;
}

bool namesNoRepeater(const wxString& argument)
{
    return normaliseRepeater(argument).find_first_not_of(' ') == wxString::npos;
}

wxString gatewayCallsignOf(const wxString& callsign)
{
    wxString gateway = callsign.Left(REPEATER_WIDTH - 1);
    gateway.Append("G");
    return gateway;
}

void fillCallsignField(uint8_t* field, size_t width, const wxString& text)
{
    std::fill(field, field + width, ' ');
    // The smaller length keeps the loop inside both the field and the text.
    const size_t count = std::min(width, text.length());
    for (size_t i = 0; i < count; ++i)
        field[i] = static_cast<uint8_t>(text[i].GetValue() & 0xFF);
}

} // namespace dstar
