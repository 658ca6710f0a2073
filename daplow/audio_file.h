#ifndef DAPLOW_AUDIO_FILE_H
#define DAPLOW_AUDIO_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/ffile.h>

struct sf_private_tag; // libsndfile's file

namespace dstar {

// An audio file in any format that libsndfile reads (WAV, FLAC, Ogg and more), read
// as one channel (the file's channels mixed down) at its own rate, full scale at
// -1.0 and 1.0. Opened in one thread and then read in any one thread at a time.
class AudioFile {
public:
    AudioFile();
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Takes an open file, at any position, and reads its format. False with reason
    // ("is neither ...", "is cut short ...") when libsndfile does not read it or its
    // audio ends before its own header says.
    bool open(std::unique_ptr<wxFFile> file, std::string& reason);

    int sampleRate() const;
    // Up to count samples into samples; fewer only at the end of the audio or at a
    // failure to read (failed then says so). Samples that are not numbers are 0.
    size_t read(float* samples, size_t count);
    // After read has given fewer than asked: true, with reason, when the audio could
    // not be read to its end.
    bool failed(std::string& reason) const;

private:
    std::unique_ptr<wxFFile> file;
    sf_private_tag* sound = nullptr;
    int channels = 0;
    int rate = 0;
    long long declaredFrames = -1; // -1 where the format does not say
    long long framesRead = 0;
    bool readFailed = false;
    std::vector<float> interleaved;
};

// The byte work of the file, apart from it.

// "FLAC" or "Ogg" where a file's first bytes are those of a container that this
// build of libsndfile does not read (the Windows build has no codec of another
// library), else null.
const char* containerWithoutReader(const uint8_t* start, size_t length);

// Whether the log that libsndfile keeps of opening a file says that its audio chunk
// ("data" in WAV, "SSND" in AIFF) claims more bytes than the file holds, as in
// "data : 16000 (should be 9956)". A length of 0, or of 2 GiB and more, is the
// placeholder of a writer that could not go back to fill it (a pipe), not a cut.
bool logSaysAudioCutShort(const std::string& log);

} // namespace dstar

#endif
