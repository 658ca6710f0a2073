/*
 * Reads a whole audio file held in memory through libsndfile's virtual I/O and hands back its
 * format, rate, channels and 16-bit samples.
 */
#include "testing/wav_contents.h"

#include <sndfile.h>

#include "audio/sndfile_io.h"

namespace dstar {

bool readWav(const std::vector<uint8_t>& bytes, WavContents& contents, std::string& reason)
{
    std::vector<uint8_t> copy = bytes; // the library's I/O takes bytes it may write
    SndfileBytes io;
    io.bytes = &copy;
    SF_INFO info = {};
    SNDFILE* sound = sf_open_virtual(sndfileIo(), SFM_READ, &info, &io);
    if (sound == nullptr) {
        // A failed open leaves no handle to ask, so the null argument fetches the library's own
        // last error.
        reason = sf_strerror(nullptr);
        return false;
    }
    contents.format = info.format;
    contents.sampleRate = info.samplerate;
    contents.channels = info.channels;
    contents.samples.assign(size_t(info.frames) * size_t(info.channels), 0);
    const sf_count_t read =
        sf_read_short(sound, contents.samples.data(), sf_count_t(contents.samples.size()));
    // Cut to what was really read, which is less than the header promised if the data end early.
    contents.samples.resize(size_t(read));
    sf_close(sound);
    return true;
}

} // namespace dstar
