#ifndef SLOW_DATA_POSITION_H
#define SLOW_DATA_POSITION_H

#include <cstdint>
#include <string>

#include <wx/string.h>

namespace dstar {

// A station's position to the hundredth of a minute of arc, the finest step a
// D-PRS sentence carries, so that a position read back from a sentence equals the
// one it was built from.
struct Position {
    int32_t latitude;  // hundredths of a minute, north positive: -540000 to 540000
    int32_t longitude; // hundredths of a minute, east positive: -1080000 to 1080000
};

inline bool operator==(const Position& a, const Position& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

constexpr int32_t HUNDREDTHS_PER_DEGREE = 6000;

// "LAT,LON" in decimal degrees, north and east positive ("51.5074,-0.1278"), each
// rounded to the nearest hundredth of a minute (halves away from zero). Exactly
// one comma, and each part a plain decimal number: an optional "-", digits, and
// optionally "." and more digits; no "+", spaces, exponent, "nan" or "inf". False,
// with a reason that quotes the bad value (link/quoted_value.h), for anything
// else or a value outside -90 to 90 or -180 to 180.
bool parsePosition(const wxString& text, Position& position, std::string& reason);

// The APRS forms "DDMM.mmN" and "DDDMM.mmE" (S and W for negative values; a
// position of 0 is N and E).
std::string aprsLatitude(int32_t latitude);
std::string aprsLongitude(int32_t longitude);

// The six-character Maidenhead locator of the square the position lies in
// ("IO91wm"). The north pole and the 180th meridian fall in the last square.
std::string maidenheadLocator(const Position& position);

double degreesOf(int32_t hundredths);

// The symbol a map shows for the station when none is given: the D-STAR overlay
// on the gateway symbol.
constexpr char DEFAULT_SYMBOL[] = "D&";
constexpr size_t COMMENT_MAX_LENGTH = 43;

// What an operator gives of a station: where it is, the two characters of its
// APRS symbol (table, then code) and a comment of printable ASCII, maybe empty.
struct StationPosition {
    Position position;
    std::string symbol = DEFAULT_SYMBOL;
    std::string comment;
};

inline bool operator==(const StationPosition& a, const StationPosition& b)
{
    return a.position == b.position && a.symbol == b.symbol && a.comment == b.comment;
}

// A symbol must be exactly two characters of printable ASCII other than space
// (0x21 to 0x7E). False, with a reason naming it, otherwise.
bool parseSymbol(const wxString& text, std::string& symbol, std::string& reason);

// A comment must be printable ASCII (0x20 to 0x7E), at most 43 characters. False,
// with a reason naming it, otherwise.
bool parseComment(const wxString& text, std::string& comment, std::string& reason);

} // namespace dstar

#endif
