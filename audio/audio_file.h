#ifndef AUDIO_AUDIO_FILE_H
#define AUDIO_AUDIO_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sf_private_tag; // libsndfile's file

namespace dstar {

// The bytes of an open file as an AudioFile reads them, through whoever opened it
// (daplow opens a file by its name as given, in any character set, on Windows too).
// Each takes and gives what C's stdio does, with 64-bit offsets.
struct AudioBytes {
    std::function<int64_t()> length;                         // -1 where it cannot tell
    std::function<int64_t(int64_t offset, int whence)> seek; // the new position; -1 at a failure
    std::function<size_t(void* buffer, size_t count)> read;  // how many were read
    std::function<int64_t()> position;
};

// An audio file in any format that libsndfile reads (WAV, FLAC, Ogg and more), read
// as one channel (the file's channels mixed down) at its own rate, full scale at
// -1.0 and 1.0. Opened in one thread and then read in any one thread at a time.
// It is a sample source (audio/sample_source.h).
class AudioFile {
public:
    // The sample rates played: from a rate that still carries speech's lowest tones
    // to that of studio audio, so that the resampler's work stays within bounds.
    static constexpr int LOWEST_RATE = 1000;
    static constexpr int HIGHEST_RATE = 768000;

    AudioFile();
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Takes the bytes of an open file, at any position, and reads its format and its
    // first samples. False with reason ("it is neither ...", "it is cut short ...",
    // "it holds no audio") when libsndfile does not read it, its container ends before
    // its own header or frames say, its rate is outside LOWEST_RATE to HIGHEST_RATE,
    // or it gives no sample.
    bool open(AudioBytes bytes, std::string& reason);

    int sampleRate() const;
    // Up to count samples into samples; fewer only at the end of the audio or at a
    // failure to read (failed then says so). Samples that are not numbers are 0.
    size_t read(float* samples, size_t count);
    // After read has given fewer than asked: true, with reason, when the audio could
    // not be read to its end.
    bool failed(std::string& reason) const;

private:
    // Reads the file's bytes with value in place of the 4 bytes at offset.
    void placeLength(int64_t offset, uint32_t value);
    size_t readMixed(float* samples, size_t count);

    AudioBytes file;
    sf_private_tag* sound = nullptr;
    int channels = 0;
    int rate = 0;
    long long declaredFrames = -1; // -1 where the format does not say
    long long framesRead = 0;
    bool readFailed = false;
    std::vector<float> interleaved;
    std::vector<float> peeked; // read by open, given out first
    size_t peekedGiven = 0;
};

// The byte work of the file, apart from it.

// Whether this build of libsndfile reads files of the major format of format
// (SF_FORMAT_FLAC, or SF_FORMAT_FLAC | SF_FORMAT_PCM_16): the Windows build has no
// MP3.
bool libsndfileReads(int format);

// "FLAC", "Ogg" or "MP3" where a file's first bytes are those of a container that
// this build of libsndfile does not read (the Windows build has no MP3 decoder),
// else null.
const char* containerWithoutReader(const uint8_t* start, size_t length);

// Whether the log that libsndfile keeps of opening a file says that its audio chunk
// ("data" in WAV, "SSND" in AIFF) claims more bytes than the file holds, as in
// "data : 16000 (should be 9956)". A length of 0, or of 2 GiB and more, is the
// placeholder of a writer that could not go back to fill it (a pipe), not a cut.
bool logSaysAudioCutShort(const std::string& log);

} // namespace dstar

#endif
