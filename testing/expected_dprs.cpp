/*
 * Builds the sentence and slow data a test expects, and reads received slow data back into text.
 * expectedSentence joins the fields and passes them to sentenceWithCheck, which puts the check
 * from x25BitByBit in front; gpsSuperframesOf then cuts the sentence into blocks, scrambles them
 * and gives each frame's bytes as hex text. gpsDataOf goes the other way. The only state kept
 * between calls is the constant table of positions.
 */
#include "testing/expected_dprs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace dstar {

uint16_t x25BitByBit(const std::string& bytes)
{
    uint16_t crc = 0xFFFF;
    // Reading each byte as unsigned keeps one above 0x7F from being sign-extended into the upper
    // half of crc.
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

std::string sentenceWithCheck(const std::string& checked)
{
    char check[8];
    std::snprintf(check, sizeof check, "%04X", static_cast<unsigned>(x25BitByBit(checked)));
    return std::string("$$CRC") + check + "," + checked;
}

std::string expectedSentence(const std::string& source, const std::string& hhmmss,
                             const std::string& latitude, const std::string& longitude,
                             const std::string& symbol, const std::string& comment)
{
    // The symbol's two characters stand on either side of the longitude: "D&" gives
    // 5130.44ND00007.67W&. The closing carriage return is covered by the check too.
    return sentenceWithCheck(source + ">APRS,DSTAR*:/" + hhmmss + "h" + latitude + symbol.substr(0, 1) +
                             longitude + symbol.substr(1, 1) + comment + "\r");
}

std::vector<std::array<std::string, 20>> gpsSuperframesOf(const std::string& sentence)
{
    // Blocks of six bytes: 0x30 + n, n data bytes, 0x66 for the rest; ten a
    // superframe; 0x66 after the data's end.
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < sentence.size(); at += 5) {
        const size_t count = std::min<size_t>(5, sentence.size() - at);
        bytes.push_back(uint8_t(0x30 + count));
        for (size_t i = 0; i < 5; ++i)
            bytes.push_back(i < count ? uint8_t(sentence[at + i]) : uint8_t(0x66));
    }
    // A sentence of 12 characters makes blocks of 5, 5 and 2, which are 18 bytes, filled up here
    // to 60; one of 51 needs a second superframe.
    while (bytes.size() % 60 != 0)
        bytes.push_back(0x66);
    const uint8_t scramble[3] = {0x70, 0x4F, 0x93};
    std::vector<std::array<std::string, 20>> superframes(bytes.size() / 60);
    for (size_t s = 0; s < superframes.size(); ++s)
        for (size_t n = 0; n < 20; ++n) {
            Bytes three;
            // The scramble starts afresh with each frame, so a block's six bytes, which span two
            // frames, meet its three bytes twice.
            for (size_t i = 0; i < 3; ++i)
                three.push_back(uint8_t(bytes[s * 60 + n * 3 + i] ^ scramble[i]));
            superframes[s][n] = hexText(three);
        }
    return superframes;
}

std::string gpsDataOf(const std::vector<Bytes>& slowDataOfFrames)
{
    const uint8_t scramble[3] = {0x70, 0x4F, 0x93};
    std::vector<uint8_t> bytes;
    for (const Bytes& three : slowDataOfFrames)
        for (size_t i = 0; i < 3 && i < three.size(); ++i)
            bytes.push_back(uint8_t(three[i] ^ scramble[i]));
    std::string data;
    // Blocks are found by position alone, so the frames must begin with a block's first half and
    // have no gaps. Filler begins with 0x66 and fails the type test; an incomplete last block is
    // dropped.
    for (size_t at = 0; at + 6 <= bytes.size(); at += 6)
        if ((bytes[at] & 0xF0) == 0x30)
            for (size_t i = 0; i < size_t(bytes[at] & 0x0F) && i < 5; ++i)
                data += char(bytes[at + 1 + i]);
    return data;
}

std::vector<std::string> utcTimesBetween(int64_t before, int64_t after)
{
    std::vector<std::string> times;
    for (int64_t t = before; t <= after; ++t) {
        // The second modulo keeps times before 1970 in range: -1 gives 86399, which is 235959.
        const int64_t ofDay = ((t % 86400) + 86400) % 86400;
        char text[8];
        std::snprintf(text, sizeof text, "%02d%02d%02d", int(ofDay / 3600), int(ofDay / 60 % 60),
                      int(ofDay % 60));
        times.push_back(text);
    }
    return times;
}

int64_t testClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::vector<PositionCase>& positionCases()
{
    // Minutes are expected rounded to hundredths: 0.5074 degrees is 30.444', sent as 30.44, while
    // 0.00008 is 0.0048', which becomes 0 and loses its south or west.
    static const std::vector<PositionCase> cases = {
        {"London: north and west, the default symbol", "51.5074,-0.1278", "", "", "5130.44N", "00007.67W",
         "D&"},
        {"Sydney: south and east, a comment", "-33.8688,151.2093", "", "Repeater 439.975 -5", "3352.13S",
         "15112.56E", "D&"},
        {"zero, a house", "0,0", "/-", "home", "0000.00N", "00000.00E", "/-"},
        {"less than half a hundredth south and west is 0, north and east", "-0.00008,-0.00008", "", "",
         "0000.00N", "00000.00E", "D&"},
        {"a hundredth of a minute south and west", "-0.0001,-0.0001", "/r", "", "0000.01S", "00000.01W",
         "/r"},
        {"the north pole, the 180th meridian east", "90,180", "\\>", "", "9000.00N", "18000.00E", "\\>"},
        {"the south pole, the 180th meridian west, the longest comment", "-90,-180", "/#",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !~{|}", "9000.00S", "18000.00W", "/#"},
        {"59.999' rounds up to the next degree", "10.99999999,-20.9999999", "", "up", "1100.00N", "02100.00W",
         "D&"},
    };
    return cases;
}

std::array<uint8_t, CALLSIGN_LENGTH> myCallField(const std::string& eight)
{
    // A string shorter than the field leaves zero bytes at its end, not spaces; a longer one would
    // be copied past the end.
    std::array<uint8_t, CALLSIGN_LENGTH> field{};
    std::copy(eight.begin(), eight.end(), field.begin());
    return field;
}

std::vector<std::string> symbolAndCommentOptionsOf(const PositionCase& position)
{
    std::vector<std::string> options;
    if (!position.symbol.empty())
        options.insert(options.end(), {"-symbol", position.symbol});
    if (!position.comment.empty())
        options.insert(options.end(), {"-comment", position.comment});
    return options;
}

size_t gpsSuperframeCountOf(const PositionCase& position, const std::string& source)
{
    // A time has six digits whatever its value, so 000000 gives the same length, and thus the same
    // count, as the real one.
    return gpsSuperframesOf(expectedSentence(source, "000000", position.latitude, position.longitude,
                                             position.sentSymbol, position.comment))
        .size();
}

} // namespace dstar
