// The speech benchmark's encoder: reads 8 kHz mono speech (a WAV file of 16-bit
// or float samples, or raw 16-bit little-endian samples) and writes its D-STAR
// voice frames, 9 bytes each, as a raw file that ambe-judge and dsvtdump read.
//   voice_encode_file IN OUT
// A test tool: the programs read audio through libsndfile.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "voice/voice_encoder.h"

namespace {

uint32_t little(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The samples of a WAV file's data chunk, or of the whole file as raw samples.
bool samplesOf(const std::vector<uint8_t>& file, std::vector<float>* out, const char* name)
{
    size_t start = 0, length = file.size();
    int format = 1, bits = 16;
    if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
        std::memcmp(&file[8], "WAVE", 4) == 0) {
        bool found = false;
        for (size_t p = 12; p + 8 <= file.size();) {
            const uint32_t size = little(&file[p + 4], 4);
            if (std::memcmp(&file[p], "fmt ", 4) == 0 && p + 24 <= file.size()) {
                format = int(little(&file[p + 8], 2));
                const uint32_t channels = little(&file[p + 10], 2), rate = little(&file[p + 12], 4);
                bits = int(little(&file[p + 22], 2));
                if (format == 0xFFFE && p + 34 <= file.size())
                    format = int(little(&file[p + 32], 2));
                if (channels != 1 || rate != 8000) {
                    std::fprintf(stderr, "%s: %u channels at %u Hz, not mono at 8000 Hz\n", name, channels,
                                 rate);
                    return false;
                }
            } else if (std::memcmp(&file[p], "data", 4) == 0) {
                start = p + 8;
                length = std::min<size_t>(size, file.size() - start);
                found = true;
                break;
            }
            p += 8 + size + (size & 1);
        }
        if (!found || !((format == 1 && bits == 16) || (format == 3 && bits == 32))) {
            std::fprintf(stderr, "%s: not a WAV file of 16-bit or float samples\n", name);
            return false;
        }
    }
    const size_t width = size_t(bits / 8);
    for (size_t p = start; p + width <= start + length; p += width) {
        if (format == 3) {
            float v;
            std::memcpy(&v, &file[p], 4);
            out->push_back(v);
        } else {
            out->push_back(float(int16_t(little(&file[p], 2))) / 32768.0f);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: voice_encode_file IN OUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<uint8_t> file;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        file.insert(file.end(), buffer, buffer + got);
    std::fclose(in);
    std::vector<float> samples;
    if (!samplesOf(file, &samples, argv[1]))
        return 1;
    // Whole frames, the last filled with silence, and the encoder's delay flushed.
    samples.resize((samples.size() + dstar::VOICE_FRAME_SAMPLES - 1) / dstar::VOICE_FRAME_SAMPLES *
                           dstar::VOICE_FRAME_SAMPLES +
                       4 * dstar::VOICE_FRAME_SAMPLES,
                   0.0f);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    dstar::VoiceEncoder encoder;
    for (size_t p = 0; p < samples.size(); p += dstar::VOICE_FRAME_SAMPLES) {
        uint8_t frame[dstar::AMBE_FRAME_BYTES];
        encoder.encode(&samples[p], frame);
        std::fwrite(frame, 1, sizeof frame, out);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
