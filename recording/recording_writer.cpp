/*
 * Appends to the caller's vector, so a recording is made by one head call followed by its records
 * in playing order.
 */
#include "recording/recording_writer.h"

#include "recording/recording_layout.h"

namespace dstar {

void appendRecordingHead(std::vector<uint8_t>& recording, uint32_t recordCount)
{
    recording.insert(recording.end(), RECORDING_MAGIC, RECORDING_MAGIC + RECORDING_MAGIC_LENGTH);
    for (int shift = 24; shift >= 0; shift -= 8)
        recording.push_back(uint8_t(recordCount >> shift));
}

void appendRecord(std::vector<uint8_t>& recording, const uint8_t* body, size_t length)
{
    // The two bytes hold 65535 at most; 56 gives 38 00.
    recording.push_back(uint8_t(length));
    recording.push_back(uint8_t(length >> 8));
    recording.insert(recording.end(), body, body + length);
}

} // namespace dstar
