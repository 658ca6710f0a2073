#ifndef TESTING_RECORDING_BUILDER_H
#define TESTING_RECORDING_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "testing/bytes.h"

namespace dstar {

// The radio header of a recording: flags, callsigns and suffix as text of exactly
// their field widths. By default a text message from N0CALL B.
struct RadioHeader {
    uint8_t flags[3] = {0x00, 0x00, 0x00};
    std::string rpt2 = "N0CALL B";
    std::string rpt1 = "N0CALL G";
    std::string your = "CQCQCQ  ";
    std::string my = "N0CALL B";
    std::string suffix = "INFO";

    Bytes bytes() const; // the 39 bytes the check value covers
};

// The check value a header record carries.
enum class CheckValue {
    RIGHT,   // the CRC-16/X-25 of the 39 bytes, low byte first
    SWAPPED, // the right value, high byte first
    ZERO,    // 00 00: wrong for every header in these tests
    NONE,    // FF FF: no check value
};

// The voice bytes of silence and slow data numbered after the sequence byte, so
// that every frame of a test recording carries a payload of its own.
Bytes payloadOf(uint8_t sequence);

// Builds a DVTOOL recording byte by byte, so that each test states what its file
// holds: the head, then records in the order they are added. Well-formed records
// go through the recording writer; lengthAndPacket, append and cut make the rest.
// The nine bytes that a reader skips hold values that no reader may take (band bytes 0A 0B 0C, stream
// identifier AB CD).
class RecordingBuilder {
public:
    // The head: "DVTOOL" and the record count, which reading does not rely on.
    explicit RecordingBuilder(uint32_t recordCount = 0);
    // Raw bytes as the whole file so far: for files too short or with a wrong magic.
    static RecordingBuilder raw(const Bytes& bytes);

    RecordingBuilder& header(const RadioHeader& radio = RadioHeader(), CheckValue check = CheckValue::RIGHT);
    RecordingBuilder& data(uint8_t sequence);
    RecordingBuilder& data(uint8_t sequence, const Bytes& payload);
    // Frames numbered first, first + 1, ... count of them.
    RecordingBuilder& frames(uint8_t first, size_t count);
    // A record of any type and body; its length field says 15 + body size.
    RecordingBuilder& record(uint8_t type, uint8_t sequence, const Bytes& body);
    // A length field of any value followed by any packet.
    RecordingBuilder& lengthAndPacket(uint16_t length, const Bytes& packet);
    RecordingBuilder& append(const Bytes& bytes);
    // Drops the last count bytes: a file cut short.
    RecordingBuilder& cut(size_t count);

    const Bytes& bytes() const { return content; }
    std::string text() const { return std::string(content.begin(), content.end()); }

private:
    Bytes content;
};

// The 15 bytes of a record's packet before its body, with the skipped bytes above.
Bytes recordPrefix(uint8_t type, uint8_t sequence);

} // namespace dstar

#endif
