#ifndef TESTING_TEST_RECORDING_H
#define TESTING_TEST_RECORDING_H

#include <cstddef>
#include <cstdint>

#include "testing/recording_builder.h"

namespace dstar {

// The radio header of daplow's test recordings: from DL1ABC (flags 40 00 00,
// suffix ID51), recorded through another repeater (DB0XYZ).
RadioHeader recordedRadio();

// A recording with that header and frames numbered from first, as a radio
// records a transmission.
RecordingBuilder testRecording(uint8_t first, size_t frames);

} // namespace dstar

#endif
