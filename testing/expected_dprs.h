#ifndef TESTING_EXPECTED_DPRS_H
#define TESTING_EXPECTED_DPRS_H

// The D-PRS sentence and the slow data that carries it, as the tests of the
// programs expect them, built from the format alone and apart from the library
// that the programs use: a check of their own, blocks laid out here.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/packet_layout.h"
#include "testing/bytes.h"

namespace dstar {

// CRC-16/X-25 bit by bit (reflected polynomial 0x8408, start and final exclusive
// or 0xFFFF).
uint16_t x25BitByBit(const std::string& bytes);

// "$$CRCcccc," and then checked, with cccc the check of checked.
std::string sentenceWithCheck(const std::string& checked);

// The sentence of source at hhmmss, the position as "DDMM.mmN" and "DDDMM.mmE".
std::string expectedSentence(const std::string& source, const std::string& hhmmss,
                             const std::string& latitude, const std::string& longitude,
                             const std::string& symbol, const std::string& comment);

// The slow data of frames 1 to 20 of each GPS superframe of a sentence, as sent
// (scrambled): element [s][n - 1] is frame n of superframe s.
std::vector<std::array<std::string, 20>> gpsSuperframesOf(const std::string& sentence);

// The GPS data of received frames' slow data as sent (frames 1 to 20 of
// superframes, 3 bytes each, in order): the data bytes of every GPS block.
std::string gpsDataOf(const std::vector<Bytes>& slowDataOfFrames);

// Every HHMMSS of UTC from the second before to the second after, both included.
std::vector<std::string> utcTimesBetween(int64_t before, int64_t after);
int64_t testClockSeconds();

// The MY callsign field of a header, from its eight characters.
std::array<uint8_t, CALLSIGN_LENGTH> myCallField(const std::string& eight);

// A position as the operator gives it, with what the sentence must carry of it.
struct PositionCase {
    const char* name;
    std::string position; // the value of -position
    std::string symbol;   // the value of -symbol, empty for none
    std::string comment;  // the value of -comment, empty for none
    std::string latitude; // as the sentence carries them
    std::string longitude;
    std::string sentSymbol;
};

// Positions over the signs, 0, the poles and the 180th meridian, values that round
// up to the next degree, several symbols and comments (the longest allowed too).
const std::vector<PositionCase>& positionCases();

// The options that give the case's symbol and comment, none for those it leaves
// to the default.
std::vector<std::string> symbolAndCommentOptionsOf(const PositionCase& position);
// How many superframes the case's sentence from source takes (whatever its time).
size_t gpsSuperframeCountOf(const PositionCase& position, const std::string& source);

} // namespace dstar

#endif
