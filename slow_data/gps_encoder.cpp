/*
 * Cuts GPS data into blocks, laid out once by the constructor over a buffer already full of
 * filler. slowDataOfFrame then copies out a frame's share and scrambles the copy, so the stored
 * blocks stay plain and frames can be asked for in any order and more than once.
 */
#include "slow_data/gps_encoder.h"

#include <algorithm>

#include "link/voice_frame.h"
#include "slow_data/slow_data_layout.h"

namespace dstar {

GpsEncoder::GpsEncoder(const std::string& gpsData)
    : superframes((gpsData.size() + GPS_BYTES_PER_SUPERFRAME - 1) / GPS_BYTES_PER_SUPERFRAME),
      blocks(superframes * TEXT_BUFFER_LENGTH, SLOW_DATA_FILLER)
{
    size_t block = 0;
    for (size_t at = 0; at < gpsData.size(); at += GPS_BLOCK_DATA_LENGTH, ++block) {
        // The last block may be short. Its first byte carries the count, so 8 bytes of data give
        // blocks counting 5 and 3, with filler left after the third.
        const size_t count = std::min(GPS_BLOCK_DATA_LENGTH, gpsData.size() - at);
        const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(block * SLOW_DATA_BLOCK_LENGTH);
        *first = static_cast<uint8_t>(GPS_BLOCK_KIND + count);
        std::copy_n(gpsData.begin() + static_cast<std::ptrdiff_t>(at), count, first + 1);
    }
}

void GpsEncoder::slowDataOfFrame(size_t superframe, unsigned frameNumber, uint8_t* destination) const
{
    const unsigned number = frameNumber % SUPERFRAME_LENGTH;
    if (number == 0) {
        std::copy(SLOW_DATA_SYNC.begin(), SLOW_DATA_SYNC.end(), destination);
        return;
    }
    if (superframe < superframes) {
        const size_t at = superframe * TEXT_BUFFER_LENGTH + (number - 1) * SLOW_DATA_LENGTH;
        std::copy_n(blocks.begin() + static_cast<std::ptrdiff_t>(at), SLOW_DATA_LENGTH, destination);
    } else {
        std::fill_n(destination, SLOW_DATA_LENGTH, SLOW_DATA_FILLER);
    }
    scrambleSlowData(destination);
}

} // namespace dstar
