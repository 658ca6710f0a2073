#ifndef AUDIO_FRAME_READER_H
#define AUDIO_FRAME_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include "audio/held_samples.h"
#include "audio/sample_source.h"

struct soxr; // libsoxr's resampler

namespace dstar {

// A sample source as an encoder takes it: at the encoder's rate, a frame at a time,
// resampled from the source's own rate (with libsoxr) and read in chunks of a few
// thousand samples, so that an hour of audio holds no more memory than a second.
// The samples are the source's as resampled: the encoder keeps them within full
// scale.
class FrameReader {
public:
    // frameRate: the encoder's samples a second; frameLength: its samples a frame.
    FrameReader(SampleSource source, int frameRate, size_t frameLength);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // The next frameLength samples into samples; the last frame is filled out with
    // silence. False after the last, or when the source could not be read (failed
    // then says so).
    bool nextFrame(float* samples);
    // True, with reason, when the source could not be read to its end.
    bool failed(std::string& reason) const;

private:
    // Adds to pending what the next chunk of the source gives; false when the
    // source has given everything.
    bool refill();
    void resample(const float* input, size_t count);

    SampleSource source;
    int frameRate;
    size_t frameLength;
    soxr* resampler = nullptr; // null where the source is at the frames' rate already
    std::vector<float> chunk;
    std::vector<float> output;
    HeldSamples pending; // resampled, not yet given out
    bool drained = false;
    std::string failure;
};

} // namespace dstar

#endif
