#include "fuzz/audio/audio_seeds.h"

#include <algorithm>
#include <limits>

#include <sndfile.h>

#include "audio/sndfile_io.h"
#include "fuzz/audio/audio_fuzz.h"
#include "voice/voice_decoder.h"

namespace dstar {

namespace {

// The samples of every channel, interleaved, as a file of format at rate: empty
// where libsndfile does not write that format.
Bytes written(int format, int rate, int channels, const std::vector<float>& interleaved)
{
    std::vector<uint8_t> bytes;
    SndfileBytes io;
    io.bytes = &bytes;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open_virtual(sndfileIo(), SFM_WRITE, &info, &io);
    if (file == nullptr)
        return {};
    // Samples beyond full scale are kept as they are in a float file, which is
    // written without the time in its PEAK chunk: the same bytes every run.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const sf_count_t frames = sf_count_t(interleaved.size() / size_t(channels));
    const bool whole = sf_writef_float(file, interleaved.data(), frames) == frames;
    if (sf_close(file) != 0 || !whole)
        return {};
    return bytes;
}

// The fuzzer's input: the bytes of the file that cannot be read, from badFrom
// (NO_READ_FAILURE: none) for badBlocks blocks (0: to its end), then the file.
Bytes input(const Bytes& file, unsigned badFrom = NO_READ_FAILURE, uint8_t badBlocks = 0)
{
    Bytes bytes(READ_FAILURE_BYTES + file.size());
    bytes[0] = uint8_t(badFrom >> 8);
    bytes[1] = uint8_t(badFrom);
    bytes[2] = badBlocks;
    std::copy(file.begin(), file.end(), bytes.begin() + READ_FAILURE_BYTES);
    return bytes;
}

// A 300 Hz triangle at half of full scale on every channel at rate, of as many
// samples in all as a fifth of a second of 8 kHz mono: short enough for the
// fuzzer's longest input. In whole numbers, so that every machine makes the
// same samples.
std::vector<float> tone(int rate, int channels = 1)
{
    const long long frames = VOICE_SAMPLE_RATE / 5 / channels;
    std::vector<float> samples;
    for (long long i = 0; i < frames; ++i) {
        const long long phase = i * 300 * 4 * 16384 / rate % (4 * 16384); // of a period of 4 * 16384
        const long long value = phase < 2 * 16384 ? phase - 16384 : 3 * 16384 - phase;
        samples.insert(samples.end(), size_t(channels), float(value) / 32768.0f);
    }
    return samples;
}

struct Kind {
    const char* name;
    int format;
    int rate;
    int channels;
    bool exact;
};

} // namespace

std::vector<AudioSeed> audioSeeds()
{
    const Kind kinds[] = {
        {"wav-int16-8khz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, true},
        {"wav-int16-44khz-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, true},
        {"wav-uint8-11khz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, true},
        {"wav-int24-16khz", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 16000, 1, true},
        {"wav-float-48khz-stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, true},
        {"wav-double-8khz", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 8000, 1, true},
        {"wav-ulaw-8khz", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, true},
        {"wav-alaw-8khz", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, true},
        {"wav-ima-adpcm-8khz", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1, true},
        {"wav-ms-adpcm-8khz", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1, true},
        {"wav-gsm610-8khz", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, true},
        {"wavex-int16-22khz", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 1, true},
        {"w64-int16-8khz", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 8000, 1, true},
        {"rf64-int16-8khz", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 8000, 1, true},
        {"aiff-int16-44khz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, true},
        {"aifc-float-8khz", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 8000, 1, true},
        {"au-int16-8khz", SF_FORMAT_AU | SF_FORMAT_PCM_16, 8000, 1, true},
        {"caf-int16-8khz", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 8000, 1, true},
        {"nist-int16-8khz", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 8000, 1, true},
        {"voc-uint8-8khz", SF_FORMAT_VOC | SF_FORMAT_PCM_U8, 8000, 1, true},
        {"ircam-int16-8khz", SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 8000, 1, true},
        {"flac-int16-16khz", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1, true},
        {"flac-int24-8khz-stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 8000, 2, true},
        {"ogg-vorbis-8khz", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, false},
        {"ogg-opus-16khz", SF_FORMAT_OGG | SF_FORMAT_OPUS, 16000, 1, false},
        {"mp3-16khz", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 16000, 1, false},
    };
    std::vector<AudioSeed> seeds;
    for (const Kind& kind : kinds) {
        const Bytes file = written(kind.format, kind.rate, kind.channels, tone(kind.rate, kind.channels));
        if (!file.empty())
            seeds.push_back({kind.name, input(file), kind.exact});
    }

    // The lossy files with a bad block in their middle, found by a seek to their end.
    for (size_t i = 0, count = seeds.size(); i < count; ++i) {
        if (seeds[i].exact)
            continue;
        const Bytes file(seeds[i].input.begin() + READ_FAILURE_BYTES, seeds[i].input.end());
        seeds.push_back(
            {seeds[i].name + "-with-a-bad-block", input(file, unsigned(file.size() / 2), 1), false});
    }

    const Bytes wav = written(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, tone(8000));
    const Bytes flac = written(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, tone(8000));
    seeds.push_back({"wav-cut-short", input(Bytes(wav.begin(), wav.end() - 1001)), true});
    seeds.push_back({"wav-fails-to-be-read-from-its-middle", input(wav, unsigned(wav.size() / 2)), true});
    seeds.push_back({"wav-with-a-bad-block", input(wav, unsigned(wav.size() / 2), 1), true});
    seeds.push_back({"flac-with-a-bad-block", input(flac, unsigned(flac.size() / 2), 1), true});
    seeds.push_back({"wav-header-only", input(written(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, {})), true});
    seeds.push_back(
        {"wav-one-sample-at-1hz", input(written(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, {0.5f})), true});
    // Samples a float file may hold: beyond full scale, the largest, not numbers.
    const float largest = std::numeric_limits<float>::max();
    const std::vector<float> unusual = {2.0f,
                                        -3.0f,
                                        largest,
                                        largest,
                                        -largest,
                                        -largest,
                                        std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::quiet_NaN()};
    seeds.push_back({"wav-float-beyond-full-scale-stereo",
                     input(written(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 2, unusual)), true});
    seeds.push_back({"not-audio", input(textBytes("NOT AUDIO")), true});
    return seeds;
}

} // namespace dstar
