#include "testing/audio_files.h"

#include <cmath>

#include <sndfile.h>

namespace dstar {

const int WAV_INT16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const int WAV_FLOAT = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
const int FLAC_INT16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
const int FLAC_INT24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
const int OGG_VORBIS = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
const int OGG_OPUS = SF_FORMAT_OGG | SF_FORMAT_OPUS;

bool audioFormatBuiltIn(int format)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO major = {};
        major.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major) == 0 &&
            major.format == (format & SF_FORMAT_TYPEMASK))
            return true;
    }
    return false;
}

bool writeAudioFile(const std::string& path, const AudioKind& kind, const std::vector<int16_t>& samples)
{
    return writeAudioChannels(path, kind, std::vector<std::vector<int16_t>>(size_t(kind.channels), samples));
}

bool writeAudioChannels(const std::string& path, const AudioKind& kind,
                        const std::vector<std::vector<int16_t>>& channelSamples)
{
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
    uint32_t state = 12345;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u; // a linear congruential generator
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
