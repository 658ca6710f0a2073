/*
 * Rebuilds the text message and the GPS data from frames of which some may be lost. addFrame keeps
 * an odd frame's half in pending and, when the next even number follows directly, hands the whole
 * block to addBlock, which files it by its first byte. The block from frames 1 and 2 also sets
 * superframeKind, which decides whether the superframe's GPS blocks are gathered; without it they
 * are only counted.
 */
#include "slow_data/slow_data_decoder.h"

#include <algorithm>

namespace dstar {

SlowDataDecoder::SlowDataDecoder()
    : pending(), pendingFrame(-1), partsSeen(0), lastFrame(-1), superframeKind(-1)
{
    text.fill(' ');
}

void SlowDataDecoder::addFrame(uint8_t frameNumber, const uint8_t (&slowData)[SLOW_DATA_LENGTH])
{
    // A superframe begins at its sync frame, or where the numbers start again
    // after a sync frame was lost.
    if (frameNumber == 0 || static_cast<int>(frameNumber) <= lastFrame)
        superframeKind = -1;
    lastFrame = frameNumber;
    if (frameNumber == 0) {
        pendingFrame = -1; // the sync frame carries no block
        return;
    }
    uint8_t plain[SLOW_DATA_LENGTH];
    std::copy(slowData, slowData + SLOW_DATA_LENGTH, plain);
    scrambleSlowData(plain);
    if (frameNumber % 2 == 1) {
        std::copy(plain, plain + SLOW_DATA_LENGTH, pending.begin());
        pendingFrame = frameNumber;
        return;
    }
    // Also catches an even frame with nothing pending: -1 + 1 is 0, and frame 0 has returned
    // above.
    if (pendingFrame + 1 != frameNumber) {
        pendingFrame = -1; // the block's first half is missing
        return;
    }
    std::copy(plain, plain + SLOW_DATA_LENGTH, pending.begin() + SLOW_DATA_LENGTH);
    pendingFrame = -1;
    addBlock(pending, frameNumber == 2);
}

void SlowDataDecoder::addBlock(const std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH>& block, bool first)
{
    const uint8_t kind = block[0];
    if (first) {
        superframeKind = kind & SLOW_DATA_KIND_MASK;
        if ((superframeKind == MESSAGE_BLOCK_KIND || superframeKind == HEADER_BLOCK_KIND) &&
            !openGps.empty()) {
            closedGps = openGps;
            openGps.clear();
        }
    }
    if (kind == SLOW_DATA_FILLER)
        return;
    if ((kind & SLOW_DATA_KIND_MASK) == GPS_BLOCK_KIND && superframeKind == GPS_BLOCK_KIND) {
        const size_t count = std::min<size_t>(kind & SLOW_DATA_COUNT_MASK, GPS_BLOCK_DATA_LENGTH);
        // openGps never grows past the limit, so the subtraction can't wrap. With 1022 bytes held,
        // a block of five adds two.
        const size_t kept = std::min(count, GPS_DATA_LIMIT - openGps.size());
        openGps.append(block.begin() + 1, block.begin() + 1 + static_cast<std::ptrdiff_t>(kept));
    }
    if ((kind & SLOW_DATA_KIND_MASK) == MESSAGE_BLOCK_KIND && (kind & 0x0F) < MESSAGE_PART_COUNT) {
        const size_t part = kind & 0x0F;
        std::copy(block.begin() + 1, block.end(), text.begin() + part * MESSAGE_PART_LENGTH);
        partsSeen |= 1u << part;
        return;
    }
    // Gathered GPS blocks are counted here too, as their branch does not return.
    ++others[uint8_t(kind & SLOW_DATA_KIND_MASK)];
}

bool SlowDataDecoder::hasMessage() const
{
    return partsSeen == (1u << MESSAGE_PART_COUNT) - 1;
}

std::string SlowDataDecoder::message() const
{
    return std::string(text.begin(), text.end());
}

} // namespace dstar
