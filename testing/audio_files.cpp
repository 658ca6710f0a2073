/*
 * Writes audio files through libsndfile, opens existing ones through stdio, and generates samples
 * to put in them. toneOf and noiseOf give int16 samples, the write functions store samples at the
 * rate and in the format asked for, and asRead turns int16 samples into floats on the same scale
 * as the float branch of writeAudioChannels. audioBytesOf offers a file as a set of callbacks. A
 * file that cannot be opened or fully written is reported as false.
 */
#include "testing/audio_files.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <sndfile.h>

namespace dstar {

// Each of these joins a container with an encoding, the form that libsndfile takes in
// SF_INFO::format.
const int WAV_INT16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const int WAV_FLOAT = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
const int FLAC_INT16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
const int FLAC_INT24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
const int OGG_VORBIS = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
const int OGG_OPUS = SF_FORMAT_OGG | SF_FORMAT_OPUS;
const int MP3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
const int AIFF_INT16 = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;

bool audioBytesOf(const std::string& path, AudioBytes& bytes)
{
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    // Tested before the shared_ptr is made, since that would call its deleter, fclose, even for a
    // null pointer.
    if (opened == nullptr)
        return false;
    // Each callback holds a share, so the file is closed when the last of them is gone. They also
    // share one file position.
    const std::shared_ptr<std::FILE> file(opened, std::fclose);
    bytes.length = [file] {
        // The length is found by seeking to the end; going back afterwards keeps the question from
        // disturbing a read in progress.
        const long here = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_END);
        const long end = std::ftell(file.get());
        std::fseek(file.get(), here, SEEK_SET);
        return int64_t(end);
    };
    bytes.seek = [file](int64_t offset, int whence) {
        return std::fseek(file.get(), long(offset), whence) != 0 ? int64_t(-1)
                                                                 : int64_t(std::ftell(file.get()));
    };
    bytes.read = [file](void* buffer, size_t count) { return std::fread(buffer, 1, count, file.get()); };
    bytes.position = [file] { return int64_t(std::ftell(file.get())); };
    return true;
}

bool writeAudioFile(const std::string& path, const AudioKind& kind, const std::vector<int16_t>& samples)
{
    return writeAudioChannels(path, kind, std::vector<std::vector<int16_t>>(size_t(kind.channels), samples));
}

bool writeAudioChannels(const std::string& path, const AudioKind& kind,
                        const std::vector<std::vector<int16_t>>& channelSamples)
{
    // The first channel sets the number of frames. There must be at least kind.channels vectors,
    // none shorter than the first.
    const std::vector<int16_t>& samples = channelSamples.front();
    SF_INFO info = {};
    info.samplerate = kind.rate;
    info.channels = kind.channels;
    info.format = kind.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const size_t channels = size_t(kind.channels);
    sf_count_t written = 0;
    // Integer kinds take the samples as they are; a float kind takes sample / 32768,
    // which a float holds exactly.
    if ((kind.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        // Frames are interleaved: two channels a and b give a0, b0, a1, b1.
        std::vector<float> frames;
        for (size_t i = 0; i < samples.size(); ++i)
            for (size_t channel = 0; channel < channels; ++channel)
                frames.push_back(float(channelSamples[channel][i]) / 32768.0f);
        written = sf_writef_float(file, frames.data(), sf_count_t(samples.size()));
    } else {
        std::vector<short> frames;
        for (size_t i = 0; i < samples.size(); ++i)
            for (size_t channel = 0; channel < channels; ++channel)
                frames.push_back(channelSamples[channel][i]);
        written = sf_writef_short(file, frames.data(), sf_count_t(samples.size()));
    }
    // sf_close stands first so that it runs even after a short write. The written count is in
    // frames, not in single values.
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

bool writeFloatWav(const std::string& path, int rate, const std::vector<float>& samples)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

// An amplitude of 1.0 peaks at 32767; more would not fit int16. A tone of 1000 Hz at a rate of
// 8000 repeats every 8 samples.
std::vector<int16_t> toneOf(double frequency, double amplitude, double seconds, int rate)
{
    std::vector<int16_t> samples(size_t(std::lround(seconds * rate)));
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            int16_t(std::lround(32767 * amplitude * std::sin(2 * pi * frequency * double(i) / rate)));
    return samples;
}

std::vector<int16_t> noiseOf(double seconds, int rate)
{
    std::vector<int16_t> samples(size_t(std::lround(seconds * rate)));
    // A fixed start gives the same noise on each run.
    uint32_t state = 12345;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u; // a linear congruential generator
        // The upper 16 bits are taken because the low bits of such a generator, modulo a power of
        // two, repeat after short cycles.
        sample = int16_t(state >> 16);
    }
    return samples;
}

std::vector<float> asRead(const std::vector<int16_t>& samples)
{
    std::vector<float> read;
    for (int16_t sample : samples)
        read.push_back(float(sample) / 32768.0f);
    return read;
}

} // namespace dstar
