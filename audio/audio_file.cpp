#include "audio/audio_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <sndfile.h>

namespace dstar {

namespace {

constexpr size_t LOG_LENGTH = 8192;
constexpr unsigned long long PLACEHOLDER_LENGTH = 0x7FFF0000ULL;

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

SF_VIRTUAL_IO fileCalls = {lengthOf, seekTo, readInto, writeNothing, positionOf};

} // namespace

bool libsndfileReads(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info = {};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
            (info.format & SF_FORMAT_TYPEMASK) == major)
            return true;
    }
    return false;
}

const char* containerWithoutReader(const uint8_t* start, size_t length)
{
    if (length >= 4 && std::equal(start, start + 4, "fLaC") && !libsndfileReads(SF_FORMAT_FLAC))
        return "FLAC";
    if (length >= 4 && std::equal(start, start + 4, "OggS") && !libsndfileReads(SF_FORMAT_OGG))
        return "Ogg";
    return nullptr;
}

bool logSaysAudioCutShort(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const std::string chunk = line.substr(start, 4);
        if (chunk != "data" && chunk != "SSND")
            continue;
        unsigned long long declared = 0;
        unsigned long long held = 0;
        char name[5] = {};
        if (std::sscanf(line.c_str() + start, "%4s : %llu (should be %llu)", name, &declared, &held) == 3 &&
            declared > 0 && declared < PLACEHOLDER_LENGTH && held < declared)
            return true;
    }
    return false;
}

AudioFile::AudioFile() = default;

AudioFile::~AudioFile()
{
    if (sound != nullptr)
        sf_close(sound);
}

bool AudioFile::open(AudioBytes bytes, std::string& reason)
{
    file = std::move(bytes);
    file.seek(0, SEEK_SET);
    SF_INFO info = {};
    sound = sf_open_virtual(&fileCalls, SFM_READ, &info, &file);
    if (sound == nullptr) {
        uint8_t start[4] = {};
        file.seek(0, SEEK_SET);
        file.read(start, sizeof start);
        const char* container = containerWithoutReader(start, sizeof start);
        if (container != nullptr) {
            reason = std::string("it is ") + container +
                " audio, which this build of libsndfile does not read "
                "(convert it to WAV)";
            return false;
        }
        std::string why = sf_strerror(nullptr);
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        reason = "it is neither a DVTOOL recording nor audio that libsndfile reads (" + why + ")";
        return false;
    }
    channels = info.channels;
    rate = info.samplerate;
    if (channels < 1 || rate < 1) {
        reason = "its audio has no channel or no sample rate";
        return false;
    }
    declaredFrames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
    std::string log(LOG_LENGTH, '\0');
    sf_command(sound, SFC_GET_LOG_INFO, &log[0], int(log.size()));
    log.resize(log.find('\0'));
    // A format that knows its length and can seek is cut short where its last frame
    // cannot be read.
    bool cutShort = logSaysAudioCutShort(log);
    if (!cutShort && declaredFrames > 0 && info.seekable) {
        std::vector<float> last(static_cast<size_t>(channels));
        cutShort = sf_seek(sound, declaredFrames - 1, SEEK_SET) < 0 ||
            sf_readf_float(sound, last.data(), 1) != 1 || sf_seek(sound, 0, SEEK_SET) != 0;
    }
    if (cutShort) {
        reason = "it is cut short: it ends before the audio that its header announces";
        return false;
    }
    return true;
}

int AudioFile::sampleRate() const
{
    return rate;
}

size_t AudioFile::read(float* samples, size_t count)
{
    if (readFailed || sound == nullptr)
        return 0;
    interleaved.resize(count * size_t(channels));
    const sf_count_t frames = sf_readf_float(sound, interleaved.data(), sf_count_t(count));
    if (frames <= 0) {
        readFailed =
            sf_error(sound) != SF_ERR_NO_ERROR || (declaredFrames >= 0 && framesRead < declaredFrames);
        return 0;
    }
    framesRead += frames;
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        // In double: the channels of a float file, each as large as a float may
        // be, add up beyond it.
        double sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            const float value = interleaved[size_t(frame) * size_t(channels) + size_t(channel)];
            sum += std::isfinite(value) ? value : 0.0f;
        }
        samples[frame] = float(sum / channels);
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
