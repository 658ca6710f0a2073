#ifndef SLOW_DATA_SLOW_DATA_LAYOUT_H
#define SLOW_DATA_SLOW_DATA_LAYOUT_H

// The slow data of a superframe, three bytes in every voice frame (payload bytes
// 9 to 11, link/packet_layout.h):
//
//   frame 0        SLOW_DATA_SYNC, unscrambled
//   frames 1, 2    the first six-byte block, three bytes a frame, scrambled
//   frames 3, 4    the next block, and so on to frame 20
//
// A block's first byte names its kind by its high nibble. The text message is
// four blocks 0x40 to 0x43 of five characters each; blocks of SLOW_DATA_FILLER
// carry nothing. A superframe's kind is that of its first block (frames 1, 2).
//
// GPS data (a D-PRS sentence) travels in superframes of its own, ten GPS blocks
// of up to five data bytes each, 50 bytes a superframe:
//
//   block       0x30 + n   n data bytes (1 to 5)   0x66 in the 5 - n unused bytes
//   superframe  sync | GPS block 1 | ... | GPS block 10, or filler blocks after
//               the data's end
//
// The data goes on in the next GPS superframe where it does not fit; a receiver
// takes it as complete when a superframe begins with a text or header block
// again, or the stream ends.

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/packet_layout.h"

namespace dstar {

// Slow-data bytes of the first frame (number 0) of every superframe.
constexpr std::array<uint8_t, SLOW_DATA_LENGTH> SLOW_DATA_SYNC = {0x55, 0x2D, 0x16};
// The D-STAR slow-data pattern that scrambles the slow-data bytes of every other frame.
constexpr std::array<uint8_t, SLOW_DATA_LENGTH> SCRAMBLE_BYTES = {0x70, 0x4F, 0x93};
// Scrambles the three slow-data bytes of a frame in place, or descrambles them:
// the pattern is applied by exclusive or.
inline void scrambleSlowData(uint8_t* slowData)
{
    for (size_t i = 0; i < SLOW_DATA_LENGTH; ++i)
        slowData[i] ^= SCRAMBLE_BYTES[i];
}
// Fills the slow data where there is nothing to carry: the first byte of a filler block.
constexpr uint8_t SLOW_DATA_FILLER = 0x66;

constexpr size_t SLOW_DATA_BLOCK_LENGTH = 2 * SLOW_DATA_LENGTH;
// The text message: its length, and its blocks' first bytes 0x40 to 0x43.
constexpr size_t MESSAGE_LENGTH = 20;
constexpr uint8_t MESSAGE_BLOCK_KIND = 0x40;
constexpr size_t MESSAGE_PART_LENGTH = 5;
constexpr size_t MESSAGE_PART_COUNT = MESSAGE_LENGTH / MESSAGE_PART_LENGTH;
// The 20 frames after the sync frame carry 60 bytes of text buffer.
constexpr size_t TEXT_BUFFER_LENGTH = 60;

// A block's kind is its first byte's high nibble; for GPS blocks the low nibble
// counts the data bytes that follow.
constexpr uint8_t SLOW_DATA_KIND_MASK = 0xF0;
constexpr uint8_t SLOW_DATA_COUNT_MASK = 0x0F;
constexpr uint8_t GPS_BLOCK_KIND = 0x30;
constexpr uint8_t HEADER_BLOCK_KIND = 0x50;
constexpr size_t GPS_BLOCK_DATA_LENGTH = SLOW_DATA_BLOCK_LENGTH - 1;
constexpr size_t BLOCKS_PER_SUPERFRAME = TEXT_BUFFER_LENGTH / SLOW_DATA_BLOCK_LENGTH;
constexpr size_t GPS_BYTES_PER_SUPERFRAME = BLOCKS_PER_SUPERFRAME * GPS_BLOCK_DATA_LENGTH;

} // namespace dstar

#endif
