#ifndef SLOW_DATA_DPRS_SENTENCE_H
#define SLOW_DATA_DPRS_SENTENCE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/packet_layout.h"
#include "slow_data/position.h"

namespace dstar {

// The D-PRS sentence that a stream's GPS data carries, drawn with spaces between
// its parts that are not sent:
//
//   $$CRCcccc,SOURCE>APRS,DSTAR*:/HHMMSSh DDMM.mmN T DDDMM.mmE S comment \r
//
// cccc is the CRC-16/X-25, in four upper-case hex digits, of every byte after the
// comma that follows it, the carriage return included; T and S are the symbol's
// table and code.

// Whether a header's MY callsign can be a sentence's source as APRS takes one:
// its first seven characters 1 to 7 upper-case ASCII letters or digits and then
// only spaces, its eighth a space or one such letter or digit, the SSID. False
// with reason saying why not: "it is blank", "it begins with a space", "it has a
// space inside", "\"n\" is lower case" or "\":\" is not a letter or a digit".
bool isDprsSource(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, std::string& reason);

// A callsign field as a refusal quotes it, each byte the Latin-1 character it is.
std::string quotedCallsign(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall);

// The APRS source of a MY callsign that isDprsSource takes: its trailing spaces
// dropped, and its eighth character, where it is not a space, put after a "-" as
// the SSID ("N0CALL B" gives "N0CALL-B", "N0CALL  " gives "N0CALL").
std::string dprsSource(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall);

// The sentence of a station, from MY callsign myCall, at utcSeconds (seconds since
// 1970 in UTC; only the time of day is sent). myCall must be one isDprsSource
// takes, and the station's symbol and comment as parseSymbol and parseComment
// give them.
std::string buildDprsSentence(const StationPosition& station,
                              const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, int64_t utcSeconds);

// What a received sentence says.
struct DprsReport {
    std::string source;
    int32_t secondsOfDay; // of UTC; -1 where the sentence carries no time
    StationPosition station;
};

// A reading of a stream's GPS data. sentence holds the bytes from "$$CRC" to the
// first carriage return after it, both included (empty where there is none);
// crcHolds whether its check value matches them. report is null, with reason saying
// why, unless the check holds and the sentence reads as a position: a sentence
// whose check fails is never taken as a position.
struct DprsReading {
    std::string sentence;
    bool crcHolds = false;
    std::unique_ptr<DprsReport> report;
    std::string reason;
};

// Reads positions as sent here ("/" with the time as HHMMSSh) and as radios send
// them without a time ("!" or "="; "@" with a time as well), over any path.
DprsReading readDprsSentence(const std::string& gpsData);

} // namespace dstar

#endif
