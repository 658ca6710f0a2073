/*
 * Writes a station's position as a D-PRS sentence with a check value, and reads such a sentence
 * back out of GPS data. Both directions share the start marker and a CRC over everything after the
 * comma, carriage return included. Building puts the time, coordinates, symbol and comment behind
 * a source made from the MY callsign. Reading finds the sentence, compares the CRC and then parses
 * the report, giving a reason when it refuses.
 */
#include "slow_data/dprs_sentence.h"

#include <cstdio>

#include "link/quoted_value.h"
#include "link/stream_header.h"

namespace dstar {

namespace {

const char SENTENCE_START[] = "$$CRC";
const size_t CHECK_DIGITS = 4;
const char DESTINATION_AND_PATH[] = ">APRS,DSTAR*:";
const int64_t SECONDS_PER_DAY = 86400;

uint16_t checkOf(const std::string& checked)
{
    return crc16X25(reinterpret_cast<const uint8_t*>(checked.data()), checked.size());
}

// Reads count decimal digits at text[at...] into value.
bool readDigits(const std::string& text, size_t at, size_t count, int32_t& value)
{
    // Checked before any character is read, so callers may pass a position near or past the end.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "DDMM.mmN" (degreeDigits 2) or "DDDMM.mmE" (3) at text[at...], to hundredths of
// a minute; at is left after it.
bool readCoordinate(const std::string& text, size_t& at, size_t degreeDigits, int32_t limit, char positive,
                    char negative, int32_t& hundredths)
{
    int32_t degrees = 0;
    int32_t minutes = 0;
    int32_t fraction = 0;
    // The decimal point follows the degrees and two minute digits: 4 characters into a latitude, 5
    // into a longitude.
    const size_t point = at + degreeDigits + 2;
    if (!readDigits(text, at, degreeDigits, degrees) || !readDigits(text, at + degreeDigits, 2, minutes) ||
        point >= text.size() || text[point] != '.' || !readDigits(text, point + 1, 2, fraction))
        return false;
    const char hemisphere = point + 3 < text.size() ? text[point + 3] : '\0';
    if (hemisphere != positive && hemisphere != negative)
        return false;
    // 5130.25S gives 51 * 6000 + 30 * 100 + 25 = 309025, which is stored as -309025.
    const int32_t magnitude = degrees * HUNDREDTHS_PER_DEGREE + minutes * 100 + fraction;
    // The limit itself passes: 9000.00N is taken, 9000.01N is not.
    if (minutes >= 60 || magnitude > limit * HUNDREDTHS_PER_DEGREE)
        return false;
    hundredths = hemisphere == negative ? -magnitude : magnitude;
    at = point + 4;
    return true;
}

// Walks the sentence from left to right, with at marking the next unread character. checked must
// end in its carriage return, as readDprsSentence ensures. A failure can leave report partly
// filled, so the caller has to drop it.
bool readReport(const std::string& checked, DprsReport& report, std::string& reason)
{
    const size_t pathStart = checked.find('>');
    const size_t dataStart = checked.find(':');
    if (pathStart == std::string::npos || dataStart == std::string::npos || pathStart > dataStart) {
        reason = "no SOURCE>PATH: before the position";
        return false;
    }
    report.source = checked.substr(0, pathStart);
    size_t at = dataStart + 1;
    const char kind = at < checked.size() ? checked[at] : '\0';
    ++at;
    // Stays -1 for the kinds '!' and '=', which go straight on to the latitude without a time.
    report.secondsOfDay = -1;
    if (kind == '/' || kind == '@') {
        int32_t hours = 0;
        int32_t minutes = 0;
        int32_t seconds = 0;
        if (!readDigits(checked, at, 2, hours) || !readDigits(checked, at + 2, 2, minutes) ||
            !readDigits(checked, at + 4, 2, seconds) || at + 6 >= checked.size() || checked[at + 6] != 'h' ||
            hours > 23 || minutes > 59 || seconds > 59) {
            reason = "no time of day as HHMMSSh";
            return false;
        }
        report.secondsOfDay = hours * 3600 + minutes * 60 + seconds;
        at += 7;
    } else if (kind != '!' && kind != '=') {
        reason = "not a position report";
        return false;
    }
    Position position{};
    // The two symbol characters lie apart: the first between latitude and longitude, the second
    // after the longitude.
    std::string symbol(2, ' ');
    if (!readCoordinate(checked, at, 2, 90, 'N', 'S', position.latitude)) {
        reason = "no latitude as DDMM.mmN";
        return false;
    }
    if (at >= checked.size()) {
        reason = "no symbol table";
        return false;
    }
    symbol[0] = checked[at++];
    if (!readCoordinate(checked, at, 3, 180, 'E', 'W', position.longitude)) {
        reason = "no longitude as DDDMM.mmE";
        return false;
    }
    // What is left is the symbol's code, the comment and the carriage return.
    if (at + 1 >= checked.size()) {
        reason = "no symbol code";
        return false;
    }
    symbol[1] = checked[at++];
    report.station.position = position;
    report.station.symbol = symbol;
    // The length leaves out the closing carriage return; when that follows the symbol code
    // directly, the comment is empty.
    report.station.comment = checked.substr(at, checked.size() - 1 - at);
    return true;
}

} // namespace

bool isDprsSource(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, std::string& reason)
{
    const size_t ssidAt = CALLSIGN_LENGTH - 1;
    size_t end = ssidAt; // of the callsign before its trailing spaces
    while (end > 0 && myCall[end - 1] == ' ')
        --end;
    // The part before the last character is all spaces, so the last character decides whether the
    // callsign is blank or starts with a space.
    if (end == 0) {
        reason = myCall[ssidAt] == ' ' ? "it is blank" : "it begins with a space";
        return false;
    }
    for (size_t i = 0; i < CALLSIGN_LENGTH; ++i) {
        const uint8_t byte = myCall[i];
        // A space passes in the trailing run or as the last character, since i >= end holds for
        // both; one before end is refused below.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || (byte == ' ' && i >= end))
            continue;
        if (byte == ' ')
            reason = i == 0 ? "it begins with a space" : "it has a space inside";
        else
            reason = quotedValue(wxString(static_cast<wxChar>(byte))) +
                (byte >= 'a' && byte <= 'z' ? " is lower case" : " is not a letter or a digit");
        return false;
    }
    return true;
}

std::string quotedCallsign(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall)
{
    wxString text;
    // One character for each byte, so bytes that are not ASCII are not decoded as a multi-byte
    // sequence.
    for (const uint8_t byte : myCall)
        text += static_cast<wxChar>(byte);
    return quotedValue(text);
}

// The last character becomes a suffix after a hyphen unless it is a space: "N0CALL G" gives
// "N0CALL-G", and "N0CALL  " gives "N0CALL". Nothing is refused here; isDprsSource does that.
std::string dprsSource(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall)
{
    size_t end = CALLSIGN_LENGTH - 1;
    while (end > 0 && myCall[end - 1] == ' ')
        --end;
    std::string source(myCall.begin(), myCall.begin() + static_cast<std::ptrdiff_t>(end));
    const uint8_t ssid = myCall[CALLSIGN_LENGTH - 1];
    if (ssid != ' ')
        source += std::string("-") + static_cast<char>(ssid);
    return source;
}

std::string buildDprsSentence(const StationPosition& station,
                              const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, int64_t utcSeconds)
{
    // The remainder of a negative time is negative in C++, hence the added day: -1 becomes 86399,
    // written as /235959h.
    const int64_t second = (utcSeconds % SECONDS_PER_DAY + SECONDS_PER_DAY) % SECONDS_PER_DAY;
    char time[16];
    std::snprintf(time, sizeof time, "/%02d%02d%02dh", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    // The carriage return has to be in before the CRC is taken, because the reader counts it too.
    const std::string checked = dprsSource(myCall) + DESTINATION_AND_PATH + time +
        aprsLatitude(station.position.latitude) + station.symbol[0] +
        aprsLongitude(station.position.longitude) + station.symbol[1] + station.comment + "\r";
    char check[8];
    std::snprintf(check, sizeof check, "%04X", static_cast<unsigned>(checkOf(checked)));
    return SENTENCE_START + std::string(check) + "," + checked;
}

DprsReading readDprsSentence(const std::string& gpsData)
{
    DprsReading reading;
    const size_t start = gpsData.find(SENTENCE_START);
    // A missing start is passed on as a missing end, so one test catches both and the reason tells
    // them apart.
    const size_t end = start == std::string::npos ? start : gpsData.find('\r', start);
    if (end == std::string::npos) {
        reading.reason = start == std::string::npos ? "no D-PRS sentence" : "the D-PRS sentence has no end";
        return reading;
    }
    reading.sentence = gpsData.substr(start, end + 1 - start);
    // sizeof counts the terminating null, so the check digits start at 5 and the comma is at 9.
    const size_t checkStart = sizeof SENTENCE_START - 1;
    const size_t comma = checkStart + CHECK_DIGITS;
    uint32_t sent = 0;
    bool hex = reading.sentence.size() > comma && reading.sentence[comma] == ',';
    // Four digits keep sent within 16 bits. Lower-case hex is refused, matching the %04X that
    // buildDprsSentence writes.
    for (size_t i = checkStart; hex && i < comma; ++i) {
        const char digit = reading.sentence[i];
        if (digit >= '0' && digit <= '9')
            sent = sent * 16 + static_cast<uint32_t>(digit - '0');
        else if (digit >= 'A' && digit <= 'F')
            sent = sent * 16 + static_cast<uint32_t>(digit - 'A' + 10);
        else
            hex = false;
    }
    if (!hex) {
        reading.reason = "the D-PRS sentence has no check value as CRCcccc,";
        return reading;
    }
    // Holds at least the carriage return: the sentence ends in one, so the comma cannot be its
    // last character.
    const std::string checked = reading.sentence.substr(comma + 1);
    const uint16_t computed = checkOf(checked);
    if (sent != computed) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the D-PRS sentence's check value %04X is not its CRC %04X",
                      static_cast<unsigned>(sent), static_cast<unsigned>(computed));
        reading.reason = reason;
        return reading;
    }
    // Set before parsing, so a sentence with a matching CRC but an unreadable report still shows
    // that the CRC held, with the reason beside it and no report.
    reading.crcHolds = true;
    std::unique_ptr<DprsReport> report(new DprsReport);
    if (!readReport(checked, *report, reading.reason))
        return reading;
    reading.report = std::move(report);
    return reading;
}

} // namespace dstar
