// The speech benchmark's encoder: reads 8 kHz mono speech (a WAV file of 16-bit
// or float samples, or raw 16-bit little-endian samples; "-" for standard
// input) as a stream and writes its D-STAR voice frames, 9 bytes each, as a raw
// file that ambe-judge reads.
//   voice_encode_file IN OUT [--usage]
// --usage prints to standard error the processor seconds, the largest resident
// size in kB and the seconds of input. A test tool: the programs read audio
// through libsndfile.
#include <sys/resource.h>

#include <algorithm>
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

class SampleStream {
public:
    explicit SampleStream(std::FILE* in) : in_(in) { }

    // Reads a WAV header if there is one, up to its data; false if the file is
    // a WAV file of a kind this tool does not read.
    bool start(const char* name)
    {
        uint8_t head[12];
        const size_t got = std::fread(head, 1, sizeof head, in_);
        if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(&head[8], "WAVE", 4) == 0) {
            uint8_t chunk[8];
            while (std::fread(chunk, 1, 8, in_) == 8) {
                const uint32_t size = little(&chunk[4], 4);
                if (std::memcmp(chunk, "data", 4) == 0)
                    return (format_ == 1 && bits_ == 16) || (format_ == 3 && bits_ == 32) ? true
                                                                                          : refuse(name);
                std::vector<uint8_t> body(size + (size & 1));
                if (std::fread(body.data(), 1, body.size(), in_) != body.size())
                    return refuse(name);
                if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                    format_ = int(little(&body[0], 2));
                    bits_ = int(little(&body[14], 2));
                    if (format_ == 0xFFFE && size >= 26)
                        format_ = int(little(&body[24], 2));
                    if (little(&body[2], 2) != 1 || little(&body[4], 4) != 8000)
                        return refuse(name);
                }
            }
            return refuse(name);
        }
        pending_.assign(head, head + got);
        return true;
    }

    // Up to `count` samples; fewer only at the end.
    size_t read(float* out, size_t count)
    {
        const size_t width = size_t(bits_ / 8);
        std::vector<uint8_t> bytes(pending_);
        pending_.clear();
        const size_t want = count * width;
        const size_t had = bytes.size();
        bytes.resize(std::max(want, had));
        if (had < want)
            bytes.resize(had + std::fread(&bytes[had], 1, want - had, in_));
        const size_t samples = bytes.size() / width;
        for (size_t i = 0; i < samples; ++i) {
            if (format_ == 3)
                std::memcpy(&out[i], &bytes[i * 4], 4);
            else
                out[i] = float(int16_t(little(&bytes[i * 2], 2))) / 32768.0f;
        }
        return samples;
    }

private:
    bool refuse(const char* name)
    {
        std::fprintf(stderr, "%s: not a WAV file of 16-bit or float samples, mono at 8000 Hz\n", name);
        return false;
    }

    std::FILE* in_;
    int format_ = 1, bits_ = 16;
    std::vector<uint8_t> pending_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool usage = argc == 4 && std::strcmp(argv[3], "--usage") == 0;
    if (argc != 3 && !usage) {
        std::fprintf(stderr, "usage: voice_encode_file IN OUT [--usage]\n");
        return 2;
    }
    const bool fromInput = std::strcmp(argv[1], "-") == 0;
    std::FILE* in = fromInput ? stdin : std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    SampleStream stream(in);
    if (!stream.start(argv[1]))
        return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    dstar::VoiceEncoder encoder;
    float samples[dstar::VOICE_FRAME_SAMPLES];
    uint8_t frame[dstar::AMBE_FRAME_BYTES];
    size_t total = 0;
    // The last frame filled with silence, and then the encoder's delay flushed.
    int flush = 4;
    while (flush > 0) {
        const size_t got = stream.read(samples, dstar::VOICE_FRAME_SAMPLES);
        total += got;
        if (got < dstar::VOICE_FRAME_SAMPLES) {
            std::fill(samples + got, samples + dstar::VOICE_FRAME_SAMPLES, 0.0f);
            if (got == 0)
                --flush;
        }
        encoder.encode(samples, frame);
        std::fwrite(frame, 1, sizeof frame, out);
    }
    if (!fromInput)
        std::fclose(in);
    if (std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    if (usage) {
        rusage self;
        getrusage(RUSAGE_SELF, &self);
        const double cpu = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
            double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
        std::fprintf(stderr, "%.3f %ld %.1f\n", cpu, self.ru_maxrss,
                     double(total) / dstar::VOICE_SAMPLE_RATE);
    }
    return 0;
}
