// voice_decode: decodes a file of 9-byte voice frames with the project's
// decoder, for comparing it with ambe-judge and for the benchmark.
//
//   voice_decode [-P] [-m] FRAMES [OUT.raw]
//     -P  print each frame's parameters as one JSON line, as ambe-judge -P does
//     -m  print the peak resident memory (VmHWM, KiB) on standard error at the end
//     OUT.raw gets the samples: 16-bit, native order, 8 kHz, mono
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "voice/voice_decoder.h"

using namespace dstar;

namespace {

void printParameters(long number, const DecodedVoiceFrame& decoded)
{
    const VoiceParameters& p = decoded.parameters;
    std::printf("{\"frame\":%ld,\"f0\":%.3f,\"harmonics\":%d,\"voiced\":[", number, p.f0Hz, p.harmonics);
    for (int l = 1; l <= p.harmonics; ++l)
        std::printf("%s%d", l > 1 ? "," : "", p.voiced[l] ? 1 : 0);
    std::printf("],\"amplitudes\":[");
    for (int l = 1; l <= p.harmonics; ++l)
        std::printf("%s%.6g", l > 1 ? "," : "", p.amplitudes[l]);
    std::printf("],\"gain\":%.6g,\"errors\":%d", p.gain, decoded.correctedBits);
    if (decoded.tone.index != 0)
        std::printf(",\"tone\":{\"index\":%d,\"hz\":%.2f,\"volume\":%d}", decoded.tone.index,
                    toneHz(decoded.tone.index), decoded.tone.volume);
    std::printf(",\"kind\":\"%s\"}\n", voiceFrameKindName(decoded.kind));
}

long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    bool parameters = false;
    bool memory = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        parameters = parameters || std::strcmp(argv[first], "-P") == 0;
        memory = memory || std::strcmp(argv[first], "-m") == 0;
    }
    if (argc - first != 1 && argc - first != 2) {
        std::fputs("usage: voice_decode [-P] [-m] FRAMES [OUT.raw]\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[first], "rb");
    if (in == nullptr) {
        std::perror(argv[first]);
        return 2;
    }
    std::FILE* samples = nullptr;
    if (argc - first == 2 && (samples = std::fopen(argv[first + 1], "wb")) == nullptr) {
        std::perror(argv[first + 1]);
        return 2;
    }
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    uint8_t frame[AMBE_FRAME_BYTES];
    for (long number = 0; std::fread(frame, 1, sizeof frame, in) == sizeof frame; ++number) {
        decoder.decode(frame, &decoded);
        if (parameters)
            printParameters(number, decoded);
        if (samples != nullptr)
            std::fwrite(decoded.samples.data(), sizeof(int16_t), decoded.samples.size(), samples);
    }
    std::fclose(in);
    if (samples != nullptr && std::fclose(samples) != 0) {
        std::perror(argv[first + 1]);
        return 2;
    }
    if (memory)
        std::fprintf(stderr, "peak_resident_kib=%ld\n", peakResidentKiB());
    return 0;
}
