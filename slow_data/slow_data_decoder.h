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
// on, form six-byte blocks whose first byte names their kind. Blocks 0x40 to 0x43
// carry the four five-character parts of the text message; filler blocks (0x66)
// are dropped and every other kind is counted by its first byte's high nibble.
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

private:
    void addBlock(const std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH>& block);

    std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH> pending;
    int pendingFrame; // the frame number of the block's first half, -1 for none
    std::array<char, MESSAGE_LENGTH> text;
    unsigned partsSeen; // a bit per message part
    std::map<uint8_t, size_t> others;
};

} // namespace dstar

#endif
