#ifndef SLOW_DATA_SLOW_DATA_DECODER_H
#define SLOW_DATA_SLOW_DATA_DECODER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "slow_data/slow_data_layout.h"

namespace dstar {

// Puts together the slow data of one stream's frames. Each frame's three bytes
// are descrambled; after a sync frame (number 0), frames 1 and 2, 3 and 4, and so
// on, form six-byte blocks whose first byte names their kind: the parts of the text
// message (0x40 to 0x43), filler (0x66, dropped), GPS data, and every other kind,
// counted by its first byte's high nibble.
class SlowDataDecoder {
public:
    SlowDataDecoder();

    // frameNumber: the sequence byte without its end-of-stream flag (0 to 20).
    void addFrame(uint8_t frameNumber, const uint8_t (&slowData)[SLOW_DATA_LENGTH]);

    // Whether all four parts of the text message came.
    bool hasMessage() const;
    // The 20 message bytes as received (each a Latin-1 character); parts that did
    // not come are spaces.
    std::string message() const;
    // The blocks of other kinds, by kind (0x30 for 0x31, say): how many of each.
    const std::map<uint8_t, size_t>& otherBlocks() const { return others; }
    // GPS blocks are put together as a receiver does: only in superframes whose
    // first block is a GPS block, and as one run of GPS data until a superframe
    // begins with a text or header block.
    // The latest run of GPS data that a text or header superframe closed; empty
    // for none.
    const std::string& gpsData() const { return closedGps; }
    // The run of GPS data not closed yet. When the stream ends, a receiver takes it
    // as complete too; it is cut short where the stream ended within it.
    const std::string& openGpsData() const { return openGps; }

private:
    void addBlock(const std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH>& block, bool first);

    std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH> pending;
    int pendingFrame; // the frame number of the block's first half, -1 for none
    std::array<char, MESSAGE_LENGTH> text;
    unsigned partsSeen; // a bit per message part
    std::map<uint8_t, size_t> others;
    int lastFrame;      // the latest frame's number, -1 before the first
    int superframeKind; // the kind of the current superframe's first block, -1 unknown
    std::string openGps;
    std::string closedGps;
};

// The most GPS data a run keeps; what comes after is dropped. A D-PRS sentence
// takes at most about 120 bytes.
constexpr size_t GPS_DATA_LIMIT = 1024;

} // namespace dstar

#endif
