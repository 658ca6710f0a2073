/*
 * Turns typed text into a station's position, symbol and comment, and positions into the text
 * forms for APRS and the Maidenhead grid. Angles are held as whole hundredths of a minute, so
 * parsing and formatting use integers and lose nothing to floating point. The parsers write their
 * result only on success; on failure they return false and set reason, quoting the text.
 */
#include "slow_data/position.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/quoted_value.h"

namespace dstar {

namespace {

bool isDigit(uint32_t code)
{
    return code >= '0' && code <= '9';
}

// A plain decimal number of degrees, checked against -limit to limit and rounded
// to hundredths of a minute exactly, digit by digit.
bool parseDegrees(const wxString& text, int32_t limit, const char* what, int32_t& hundredths,
                  std::string& reason)
{
    std::vector<int> whole;
    std::vector<int> fraction;
    bool negative = false;
    bool point = false;
    for (size_t i = 0; i < text.length(); ++i) {
        const uint32_t code = static_cast<uint32_t>(text[i].GetValue());
        if (i == 0 && code == '-')
            negative = true;
        else if (code == '.' && !point)
            point = true;
        else if (isDigit(code))
            (point ? fraction : whole).push_back(static_cast<int>(code - '0'));
        else {
            // An empty whole marks the text as refused, so a second point, a late minus sign or a
            // space ends in the same message as missing digits. ".5" and "5." are refused too.
            whole.clear();
            break;
        }
    }
    if (whole.empty() || (point && fraction.empty())) {
        reason = std::string(what) + " " + quotedValue(text) + " is not a decimal number of degrees";
        return false;
    }

    int32_t degrees = 0;
    bool outside = false;
    for (int digit : whole) {
        degrees = degrees * 10 + digit;
        // Stopping at the first excess keeps the sum small however many digits are typed: with a
        // limit of 180 it never passes 1809.
        if (degrees > limit) {
            outside = true;
            break;
        }
    }
    bool fractionNonZero = false;
    for (int digit : fraction)
        fractionNonZero = fractionNonZero || digit != 0;
    // The limit itself is allowed, so "90.000" passes while "90.0001" does not.
    if (outside || (degrees == limit && fractionNonZero)) {
        reason = std::string(what) + " " + quotedValue(text) + " is outside -" + std::to_string(limit) +
            " to " + std::to_string(limit);
        return false;
    }

    // The fraction times 6000, by long multiplication from its last digit: what is
    // carried out of the first digit is the whole hundredths, and the product's
    // first fraction digit decides the rounding.
    int32_t carry = 0;
    int firstDigit = 0;
    // For "51.50733" the carries are 1800, 1980, 4398, 439 and 3043, and the last remainder is 9,
    // so 3043 rounds up to 3044 and the result is 306000 + 3044 = 309044. A carry stays below
    // 6000, so the length of the fraction cannot overflow it.
    for (size_t i = fraction.size(); i-- > 0;) {
        const int32_t value = fraction[i] * HUNDREDTHS_PER_DEGREE + carry;
        firstDigit = value % 10;
        carry = value / 10;
    }
    // Rounding the magnitude before the sign is put on sends halves away from zero, alike for
    // north and south.
    const int32_t magnitude = degrees * HUNDREDTHS_PER_DEGREE + carry + (firstDigit >= 5 ? 1 : 0);
    hundredths = negative ? -magnitude : magnitude;
    return true;
}

std::string aprsForm(int32_t hundredths, int degreeDigits, char positive, char negative)
{
    // The sign becomes a letter, so the digits come from the magnitude: -767 with three degree
    // digits gives "00007.67W". Zero takes the positive letter.
    const int32_t magnitude = std::abs(hundredths);
    const int32_t minutes = magnitude % HUNDREDTHS_PER_DEGREE;
    char text[16];
    std::snprintf(text, sizeof text, "%0*d%02d.%02d%c", degreeDigits,
                  static_cast<int>(magnitude / HUNDREDTHS_PER_DEGREE), static_cast<int>(minutes / 100),
                  static_cast<int>(minutes % 100), hundredths < 0 ? negative : positive);
    return text;
}

bool isPrintableAscii(uint32_t code, bool spaceAllowed)
{
    return code >= (spaceAllowed ? 0x20u : 0x21u) && code <= 0x7Eu;
}

} // namespace

bool parsePosition(const wxString& text, Position& position, std::string& reason)
{
    // Exactly one comma: "51,0,0" is no position, whatever its parts.
    const int comma = text.Find(',');
    if (comma == wxNOT_FOUND || text.find(',', static_cast<size_t>(comma) + 1) != wxString::npos) {
        reason = "position " + quotedValue(text) + " is not LAT,LON";
        return false;
    }
    // A separate value keeps the caller's position untouched when the latitude parses but the
    // longitude doesn't.
    Position parsed{};
    if (!parseDegrees(text.Left(static_cast<size_t>(comma)), 90, "latitude", parsed.latitude, reason) ||
        !parseDegrees(text.Mid(static_cast<size_t>(comma) + 1), 180, "longitude", parsed.longitude, reason))
        return false;
    position = parsed;
    return true;
}

std::string aprsLatitude(int32_t latitude)
{
    return aprsForm(latitude, 2, 'N', 'S');
}

std::string aprsLongitude(int32_t longitude)
{
    return aprsForm(longitude, 3, 'E', 'W');
}

// Divides the map into ever smaller cells, longitude before latitude in each pair. For 309044,
// -767 east is 1079233 and north 849044, which give "IO", then "91", then "wm". Without the limits
// from std::min, longitude 180 would give field 18, the letter S, past the last field R.
std::string maidenheadLocator(const Position& position)
{
    // From the south-west corner of the map, kept inside it.
    const int32_t east =
        std::min(position.longitude + 180 * HUNDREDTHS_PER_DEGREE, 360 * HUNDREDTHS_PER_DEGREE - 1);
    const int32_t north =
        std::min(position.latitude + 90 * HUNDREDTHS_PER_DEGREE, 180 * HUNDREDTHS_PER_DEGREE - 1);
    // Fields of 20 by 10 degrees, squares of 2 by 1, subsquares of 5 by 2.5 minutes.
    const int32_t fieldEast = 20 * HUNDREDTHS_PER_DEGREE;
    const int32_t fieldNorth = 10 * HUNDREDTHS_PER_DEGREE;
    const int32_t squareEast = 2 * HUNDREDTHS_PER_DEGREE;
    const int32_t squareNorth = HUNDREDTHS_PER_DEGREE;
    std::string locator;
    locator += static_cast<char>('A' + east / fieldEast);
    locator += static_cast<char>('A' + north / fieldNorth);
    locator += static_cast<char>('0' + east % fieldEast / squareEast);
    locator += static_cast<char>('0' + north % fieldNorth / squareNorth);
    locator += static_cast<char>('a' + east % squareEast / 500);
    locator += static_cast<char>('a' + north % squareNorth / 250);
    return locator;
}

double degreesOf(int32_t hundredths)
{
    return static_cast<double>(hundredths) / HUNDREDTHS_PER_DEGREE;
}

bool parseSymbol(const wxString& text, std::string& symbol, std::string& reason)
{
    bool printable = text.length() == 2;
    std::string parsed;
    // A space counts as unprintable here, unlike in a comment. The loop ends at the first bad
    // character, and what was gathered is then dropped.
    for (size_t i = 0; printable && i < text.length(); ++i) {
        const uint32_t code = static_cast<uint32_t>(text[i].GetValue());
        printable = isPrintableAscii(code, false);
        parsed += static_cast<char>(code);
    }
    if (!printable) {
        reason = "symbol " + quotedValue(text) + " is not two printable characters";
        return false;
    }
    symbol = parsed;
    return true;
}

bool parseComment(const wxString& text, std::string& comment, std::string& reason)
{
    if (text.length() > COMMENT_MAX_LENGTH) {
        reason = "comment " + quotedValue(text) + " is longer than " + std::to_string(COMMENT_MAX_LENGTH) +
            " characters";
        return false;
    }
    std::string parsed;
    for (size_t i = 0; i < text.length(); ++i) {
        const uint32_t code = static_cast<uint32_t>(text[i].GetValue());
        // This also keeps out a carriage return, which would end the D-PRS sentence inside the
        // comment. An empty comment passes.
        if (!isPrintableAscii(code, true)) {
            reason = "comment " + quotedValue(text) + " is not printable ASCII";
            return false;
        }
        parsed += static_cast<char>(code);
    }
    comment = parsed;
    return true;
}

} // namespace dstar
