#include "slow_data/slow_data_decoder.h"

#include <algorithm>

namespace dstar {

SlowDataDecoder::SlowDataDecoder() : pending(), pendingFrame(-1), partsSeen(0)
{
    text.fill(' ');
}

void SlowDataDecoder::addFrame(uint8_t frameNumber, const uint8_t (&slowData)[SLOW_DATA_LENGTH])
{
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
    if (pendingFrame + 1 != frameNumber) {
        pendingFrame = -1; // the block's first half is missing
        return;
    }
    std::copy(plain, plain + SLOW_DATA_LENGTH, pending.begin() + SLOW_DATA_LENGTH);
    pendingFrame = -1;
    addBlock(pending);
}

void SlowDataDecoder::addBlock(const std::array<uint8_t, SLOW_DATA_BLOCK_LENGTH>& block)
{
    const uint8_t kind = block[0];
    if (kind == SLOW_DATA_FILLER)
        return;
    if ((kind & 0xF0) == MESSAGE_BLOCK_KIND && (kind & 0x0F) < MESSAGE_PART_COUNT) {
        const size_t part = kind & 0x0F;
        std::copy(block.begin() + 1, block.end(), text.begin() + part * MESSAGE_PART_LENGTH);
        partsSeen |= 1u << part;
        return;
    }
    ++others[uint8_t(kind & 0xF0)];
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
