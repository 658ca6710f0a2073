#ifndef DAPLOW_SPEECH_READER_H
#define DAPLOW_SPEECH_READER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "daplow/audio_file.h"
#include "speech/speech_synthesis.h"

struct soxr; // libsoxr's resampler

namespace dstar {

// An audio file, or a text being spoken, as the voice encoder takes it: 8 kHz, one channel, 20 ms at a time,
// resampled from the file's own rate (with libsoxr) and read in chunks of a few
// thousand samples, so that an hour of audio holds no more memory than a second.
class SpeechReader {
public:
    explicit SpeechReader(std::unique_ptr<AudioFile> audio);
    explicit SpeechReader(std::unique_ptr<SpeechSynthesis> speech);
    ~SpeechReader();
    SpeechReader(const SpeechReader&) = delete;
    SpeechReader& operator=(const SpeechReader&) = delete;

    // The next VOICE_FRAME_SAMPLES samples at VOICE_SAMPLE_RATE into samples, within
    // -1.0 to 1.0; the last frame is filled out with silence. False after the last,
    // or when the file could not be read (failed then says so).
    bool nextFrame(float* samples);
    // True, with reason, when the audio could not be read to its end.
    bool failed(std::string& reason) const;

private:
    // Adds to pending what the next chunk of the file gives; false when the file
    // has given everything.
    bool refill();
    void resample(const float* input, size_t count);

    // The source's rate, its samples and its failure, of whichever it is.
    int sourceRate() const;
    size_t readSource(float* samples, size_t count);
    bool sourceFailed(std::string& reason) const;
    void startResampler();

    std::unique_ptr<AudioFile> audio;        // null for speech
    std::unique_ptr<SpeechSynthesis> speech; // null for a file
    soxr* resampler = nullptr;               // null where the file is at 8 kHz already
    double ratio;                            // output samples per input sample
    std::vector<float> chunk;
    std::vector<float> output;
    std::vector<float> pending; // resampled, not yet given out
    size_t pendingStart = 0;
    bool drained = false;
    std::string failure;
};

} // namespace dstar

#endif
