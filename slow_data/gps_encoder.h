#ifndef SLOW_DATA_GPS_ENCODER_H
#define SLOW_DATA_GPS_ENCODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dstar {

// The slow data of the superframes that carry GPS data (a D-PRS sentence) in GPS
// blocks: it starts at frame 1 of the first, fifty bytes a superframe, and the
// blocks after its end are filler. A sender sends them between text superframes,
// one of which must follow the last, so that receivers take the data as complete.
class GpsEncoder {
public:
    explicit GpsEncoder(const std::string& gpsData);

    // How many superframes the data takes: none for no data.
    size_t superframeCount() const { return superframes; }
    // The slow data of frame frameNumber (0 to 20) of GPS superframe superframe
    // (0 to superframeCount() - 1), as sent: SLOW_DATA_SYNC for frame 0, else its
    // three bytes of GPS blocks, scrambled (filler beyond the last superframe).
    void slowDataOfFrame(size_t superframe, unsigned frameNumber, uint8_t* destination) const;

private:
    size_t superframes;
    std::vector<uint8_t> blocks; // every superframe's 60 bytes of blocks, unscrambled
};

} // namespace dstar

#endif
