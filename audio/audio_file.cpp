/*
 * Decodes an open file through libsndfile into one channel of float samples and refuses, with a
 * reason, what it finds cut short or cannot read. Opening works in stages: the first bytes name
 * the container, the container's structure may show a cut, and only then does the library open the
 * file through callbacks onto its byte functions, after which its header, log and last frame are
 * checked. A first stretch of samples is decoded while opening and handed out before decoding goes
 * on. All stages share one file position, so each one seeks before it reads.
 */
#include "audio/audio_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <sndfile.h>

#include "audio/container_check.h"

namespace dstar {

namespace {

constexpr size_t LOG_LENGTH = 8192;
// This is 2147418112, a little under 2 GiB, so that a pipe writer's 2147479552 counts as a
// placeholder and not as a length that the file falls short of.
constexpr unsigned long long PLACEHOLDER_LENGTH = 0x7FFF0000ULL;
constexpr size_t PEEK_SAMPLES = 4096;

AudioBytes& of(void* user)
{
    return *static_cast<AudioBytes*>(user);
}

sf_count_t lengthOf(void* user)
{
    return of(user).length();
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user)
{
    return of(user).seek(offset, whence);
}

sf_count_t readInto(void* buffer, sf_count_t count, void* user)
{
    return sf_count_t(of(user).read(buffer, size_t(count)));
}

sf_count_t writeNothing(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t positionOf(void* user)
{
    return of(user).position();
}

// The entries stand in the order of libsndfile's struct: length, seek, read, write, position. The
// user pointer that each receives is the AudioBytes given to sf_open_virtual, which is what makes
// the cast in of valid. Files are opened for reading only, so the write entry accepts nothing.
SF_VIRTUAL_IO fileCalls = {lengthOf, seekTo, readInto, writeNothing, positionOf};

} // namespace

bool libsndfileReads(int format)
{
    // The subtype bits are dropped, because the library lists major formats alone: SF_FORMAT_FLAC
    // | SF_FORMAT_PCM_16 is looked up as SF_FORMAT_FLAC.
    const int major = format & SF_FORMAT_TYPEMASK;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info = {};
        // This field carries the list index in and the format's code out, so it is set anew for
        // each query.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
            (info.format & SF_FORMAT_TYPEMASK) == major)
            return true;
    }
    return false;
}

const char* containerWithoutReader(const uint8_t* start, size_t length)
{
    switch (containerOf(start, length)) {
    case Container::FLAC:
        return libsndfileReads(SF_FORMAT_FLAC) ? nullptr : "FLAC";
    case Container::OGG:
        return libsndfileReads(SF_FORMAT_OGG) ? nullptr : "Ogg";
    case Container::MP3:
        return libsndfileReads(SF_FORMAT_MPEG) ? nullptr : "MP3";
    // Null here covers unknown bytes too: it says only that no missing codec was found, not that
    // the file will open.
    default:
        return nullptr;
    }
}

bool logSaysAudioCutShort(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // Some log lines are indented, such as " SSND : 192008", so the name is looked for after
        // the spaces.
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const std::string chunk = line.substr(start, 4);
        if (chunk != "data" && chunk != "SSND")
            continue;
        unsigned long long declared = 0;
        unsigned long long held = 0;
        char name[5] = {};
        // All three conversions succeed only where the library noted a disagreement; "data :
        // 16000" alone gives two. For "data : 16000 (should be 9956)" the file holds 9956 of 16000
        // bytes, a cut. "database : 100" passes the four-letter test above but stops here, as a
        // colon must follow "data".
        if (std::sscanf(line.c_str() + start, "%4s : %llu (should be %llu)", name, &declared, &held) == 3 &&
            declared > 0 && declared < PLACEHOLDER_LENGTH && held < declared)
            return true;
    }
    return false;
}

AudioFile::AudioFile() = default;

AudioFile::~AudioFile()
{
    // The members are destroyed after this body, so file is still there if the library calls back
    // while closing.
    if (sound != nullptr)
        sf_close(sound);
}

bool AudioFile::open(AudioBytes bytes, std::string& reason)
{
    file = std::move(bytes);
    file.seek(0, SEEK_SET);
    // containerOf looks at 12 bytes at most, so 16 are enough; a shorter file is judged by the
    // startLength bytes that it gave.
    uint8_t start[16] = {};
    const size_t startLength = file.read(start, sizeof start);
    file.seek(0, SEEK_SET);
    const Container container = containerOf(start, startLength);
    const char* const name = containerName(container);
    if (container == Container::MP4 || container == Container::AAC) {
        reason = std::string("it is ") + name +
            " audio, which daplow does not read (convert it to WAV with ffmpeg: ffmpeg -i NAME.m4a NAME.wav)";
        return false;
    }
    const char* const unread = containerWithoutReader(start, startLength);
    if (unread != nullptr) {
        reason = std::string("it is ") + unread +
            " audio, which this build of libsndfile does not read (convert it to WAV)";
        return false;
    }
    // What libsndfile does not check, the file's own structure says, before the
    // library (whose decoders print their own warnings) reads a byte of it.
    AudioBytes& bytesRead = file;
    // The checks read at offsets of their own choosing, so each read seeks first. A seek that
    // lands elsewhere gives 0 bytes, which the checks treat as the end of the file.
    const ReadAt readAt = [&bytesRead](int64_t offset, uint8_t* buffer, size_t count) -> size_t {
        if (bytesRead.seek(offset, SEEK_SET) != offset)
            return 0;
        return bytesRead.read(buffer, count);
    };
    const int64_t length = file.length();
    // Containers without a check of their own keep WHOLE and are judged further down by the
    // library's log and last frame. UNTOLD is let through as well.
    Ending ending = Ending::WHOLE;
    if (container == Container::OGG)
        ending = oggEnding(readAt, length);
    else if (container == Container::MP3)
        ending = mpegEnding(readAt, length);
    if (ending == Ending::CUT) {
        reason = "it is cut short: it ends before the audio that its header announces";
        return false;
    }
    if (ending == Ending::DAMAGED) {
        reason = "it is a damaged MP3 file: its frames break off before its end";
        return false;
    }
    if (container == Container::WAV) {
        const WavDataChunk data = wavDataChunkOf(readAt, length);
        if (!data.found) {
            reason = "it is a WAV file cut short in its head, before its audio";
            return false;
        }
        // A writer that could not go back to fill in the length (a stream) leaves
        // 0: the audio is what follows.
        if (data.declared == 0 && data.held > 0)
            placeLength(data.lengthOffset, uint32_t(std::min<int64_t>(data.held, 0xFFFFFFF0)));
    }
    // The checks above left the position anywhere. The library must find the file at its start,
    // and with any replaced length already in place, since it parses the header during this open.
    file.seek(0, SEEK_SET);
    SF_INFO info = {};
    sound = sf_open_virtual(&fileCalls, SFM_READ, &info, &file);
    if (sound == nullptr) {
        reason = name != nullptr
            ? std::string("it is ") + (std::strchr("AMO", name[0]) != nullptr ? "an " : "a ") + name +
                " file cut short or damaged in its head, before its audio"
            : "it is neither a DVTOOL recording nor audio that libsndfile reads";
        return false;
    }
    channels = info.channels;
    rate = info.samplerate;
    // readMixed divides by the number of channels and sizes its buffer with it.
    if (channels < 1) {
        reason = "its audio has no channel";
        return false;
    }
    if (rate < LOWEST_RATE || rate > HIGHEST_RATE) {
        reason = "its sample rate, " + std::to_string(rate) + " Hz, is outside the " +
            std::to_string(LOWEST_RATE) + " to " + std::to_string(HIGHEST_RATE) + " Hz that daplow plays";
        return false;
    }
    // A compressed file's length is libsndfile's estimate where no header says it:
    // its container told above whether it is whole.
    const bool compressed = container == Container::MP3 || container == Container::OGG;
    // With -1 neither the last-frame check below nor the shortfall test in readMixed applies, so a
    // wrong estimate cannot make a whole file look cut.
    declaredFrames = info.frames == SF_COUNT_MAX || compressed ? -1 : info.frames;
    std::string log(LOG_LENGTH, '\0');
    sf_command(sound, SFC_GET_LOG_INFO, &log[0], int(log.size()));
    log.resize(log.find('\0'));
    // A format that knows its length and can seek is cut short where its last frame
    // cannot be read.
    bool cutShort = logSaysAudioCutShort(log);
    if (!cutShort && declaredFrames > 0 && info.seekable) {
        std::vector<float> last(static_cast<size_t>(channels));
        // For 8000 declared frames this seeks to frame 7999 and decodes it. The seek back to 0
        // must succeed too, or the samples read next would not be the first ones.
        cutShort = sf_seek(sound, declaredFrames - 1, SEEK_SET) < 0 ||
            sf_readf_float(sound, last.data(), 1) != 1 || sf_seek(sound, 0, SEEK_SET) != 0;
    }
    if (cutShort) {
        reason = "it is cut short: it ends before the audio that its header announces";
        return false;
    }
    // The first samples are read now: a file that gives none is refused, never
    // played as an empty stream.
    peeked.resize(PEEK_SAMPLES);
    peeked.resize(readMixed(peeked.data(), peeked.size()));
    // An audio chunk of length 0 declares 0 frames, so reading none is no failure and the file
    // simply holds no audio. Declared frames that do not come set readFailed instead.
    if (peeked.empty()) {
        reason = readFailed ? "its audio could not be read (the file is cut short or damaged)"
                            : "it holds no audio";
        return false;
    }
    return true;
}

// Wraps the read function so that bytes passing over offset are replaced on their way to the
// caller; the file itself is not written. With offset 40, a read of 8 bytes from 36 has its bytes
// 4 to 7 replaced, and a read that covers only part of the field gets only that part. The value is
// laid out little-endian, as WAV stores it.
void AudioFile::placeLength(int64_t offset, uint32_t value)
{
    // The wrapper needs a copy that holds the earlier read function: calling file.read from inside
    // it would call itself without end.
    const AudioBytes inner = file;
    const std::array<uint8_t, 4> placed = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                           uint8_t(value >> 24)};
    file.read = [inner, offset, placed](void* buffer, size_t count) {
        // The position is taken before the read, which moves it on.
        const int64_t at = inner.position();
        const size_t done = inner.read(buffer, count);
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < placed.size(); ++i) {
            const int64_t byte = offset + int64_t(i) - at;
            if (at >= 0 && byte >= 0 && byte < int64_t(done))
                bytes[byte] = placed[i];
        }
        return done;
    };
}

int AudioFile::sampleRate() const
{
    return rate;
}

size_t AudioFile::read(float* samples, size_t count)
{
    if (peekedGiven < peeked.size()) {
        const size_t given = std::min(count, peeked.size() - peekedGiven);
        std::copy(peeked.begin() + long(peekedGiven), peeked.begin() + long(peekedGiven + given), samples);
        peekedGiven += given;
        if (peekedGiven == peeked.size())
            peeked = std::vector<float>();
        // Asked for 1000 at a time with 4096 peeked, the fifth call gives the last 96 and decodes
        // 904 more. The recursion goes one level deep, as peeked is empty by then. It is skipped
        // when nothing more is wanted, because readMixed takes a read of no frames as the end.
        return given + (given < count ? read(samples + given, count - given) : 0);
    }
    return readMixed(samples, count);
}

size_t AudioFile::readMixed(float* samples, size_t count)
{
    if (readFailed || sound == nullptr)
        return 0;
    interleaved.resize(count * size_t(channels));
    const sf_count_t frames = sf_readf_float(sound, interleaved.data(), sf_count_t(count));
    if (frames <= 0) {
        // The library may report no error at a premature end, so falling short of the declared
        // frames counts as a failure too. Once set, the flag stops all further decoding.
        readFailed =
            sf_error(sound) != SF_ERR_NO_ERROR || (declaredFrames >= 0 && framesRead < declaredFrames);
        return 0;
    }
    framesRead += frames;
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            const float value = interleaved[size_t(frame) * size_t(channels) + size_t(channel)];
            // One NaN or infinity would spoil the whole sum. The sum is still divided by all
            // channels, so 0.5 and -0.25 give 0.125, while 0.5 and NaN give 0.25.
            sum += std::isfinite(value) ? value : 0.0f;
        }
        samples[frame] = sum / float(channels);
    }
    return size_t(frames);
}

bool AudioFile::failed(std::string& reason) const
{
    if (!readFailed)
        return false;
    reason = "its audio could not be read to its end (the file is cut short or damaged)";
    return true;
}

} // namespace dstar
