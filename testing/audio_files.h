#ifndef TESTING_AUDIO_FILES_H
#define TESTING_AUDIO_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_file.h"

namespace dstar {

// How a test's audio file is written: its container and sample kind, its rate, its
// channels (each carries the same samples).
struct AudioKind {
    const char* name; // "WAV int16 44.1 kHz stereo", for the rows' messages
    int format;       // libsndfile's major format and subtype, as SF_FORMAT_WAV | SF_FORMAT_PCM_16
    int rate;
    int channels;
};

// Writes 16-bit samples as an audio file of that kind with libsndfile, every
// channel alike; false when it could not. Each reads back, in every kind but a
// lossy one, as sample / 32768 exactly.
bool writeAudioFile(const std::string& path, const AudioKind& kind, const std::vector<int16_t>& samples);

// Writes a file of kind whose channel c carries channels[c] (as many as the kind
// has, all of one length); false when it could not.
bool writeAudioChannels(const std::string& path, const AudioKind& kind,
                        const std::vector<std::vector<int16_t>>& channels);
// Writes samples as they are, any value (beyond full scale, not a number), as a
// mono WAV file of 32-bit float samples; false when it could not.
bool writeFloatWav(const std::string& path, int rate, const std::vector<float>& samples);

// seconds of a tone of frequency Hz at amplitude (full scale 1.0), at rate.
std::vector<int16_t> toneOf(double frequency, double amplitude, double seconds, int rate);
// seconds of noise of every 16-bit value, the same for every run.
std::vector<int16_t> noiseOf(double seconds, int rate);
// The samples as a reader gives them: full scale at -1.0 and 1.0.
std::vector<float> asRead(const std::vector<int16_t>& samples);

// The bytes of the file at path for AudioFile::open, read with stdio (the file
// closed with the last copy); false when it cannot be opened.
bool audioBytesOf(const std::string& path, AudioBytes& bytes);

// libsndfile's major formats and subtypes, for tests that do not include its header.
extern const int WAV_INT16;
extern const int WAV_FLOAT;
extern const int FLAC_INT16;
extern const int FLAC_INT24;
extern const int OGG_VORBIS;
extern const int OGG_OPUS;
extern const int MP3; // with a Xing header, as libsndfile writes it
extern const int AIFF_INT16;

} // namespace dstar

#endif
