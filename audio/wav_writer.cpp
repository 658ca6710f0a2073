/*
 * Adds samples to a WAV file through a libsndfile handle that lives for one call only. Both public
 * functions wrap their target in a SndfileBytes and pass it to appendTo, which opens it, checks
 * its format, goes to the end, writes and closes. The stream version then flushes as well, since
 * stdio may still hold bytes.
 */
#include "audio/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <sndfile.h>

#include "audio/sndfile_io.h"

namespace dstar {

namespace {

constexpr int WAV_FORMAT = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Returns false in every case, so that a caller can set the reason and return in one statement.
bool failed(const SndfileBytes& io, const std::string& libraryReason, std::string& reason)
{
    reason = io.failure != 0 ? std::strerror(io.failure) : libraryReason;
    return false;
}

bool appendTo(SndfileBytes& io, bool make, const int16_t* samples, size_t count, std::string& reason)
{
    // When adding, this goes in zeroed and the library fills it from the existing header, which
    // the format check then compares.
    SF_INFO info = {};
    if (make) {
        info.samplerate = WAV_SAMPLE_RATE;
        info.channels = 1;
        info.format = WAV_FORMAT;
    }
    SNDFILE* sound = sf_open_virtual(sndfileIo(), make ? SFM_WRITE : SFM_RDWR, &info, &io);
    if (sound == nullptr)
        return failed(io, sf_strerror(nullptr), reason);
    if (info.format != WAV_FORMAT || info.channels != 1 || info.samplerate != WAV_SAMPLE_RATE) {
        sf_close(sound);
        return failed(io, "not a WAV file of 8 kHz 16-bit mono samples", reason);
    }
    if (!make && sf_seek(sound, 0, SEEK_END) < 0) {
        // The message is copied before the close, which ends the handle it is asked of.
        const std::string library = sf_strerror(sound);
        sf_close(sound);
        return failed(io, library, reason);
    }
    const sf_count_t written = sf_write_short(sound, samples, sf_count_t(count));
    const std::string library = sf_strerror(sound);
    const int closed = sf_close(sound); // writes the header with the count of samples
    // Checked only after the close, because writing the header there can fail in a callback too.
    if (io.failure != 0 || written != sf_count_t(count))
        return failed(io, library, reason);
    if (closed != 0)
        return failed(io, sf_error_number(closed), reason);
    return true;
}

} // namespace

bool appendWav(std::FILE* file, bool make, const int16_t* samples, size_t count, std::string& reason)
{
    SndfileBytes io;
    io.file = file;
    // Cleared so that an old errno is not reported as this call's. The rewind likewise clears the
    // stream's error flag, which is tested at the end.
    errno = 0;
    std::rewind(file); // the library reads and writes the header from the start
    if (!appendTo(io, make, samples, count, reason))
        return false;
    // Buffered bytes may go out only here, so a full disk can show after the library has reported
    // success.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool appendWav(std::vector<uint8_t>& bytes, bool make, const int16_t* samples, size_t count,
               std::string& reason)
{
    SndfileBytes io;
    io.bytes = &bytes;
    // The callbacks never shrink the vector, so without this a shorter new file would keep old
    // bytes past its end.
    if (make)
        bytes.clear();
    return appendTo(io, make, samples, count, reason);
}

} // namespace dstar
