// voice_parameters_dump: each frame's decoded parameters as one JSON line, in
// the form of ambe-judge -P, for comparing the decoder with it.
//
//   voice_parameters_dump FRAMES [OUT.raw]
//     FRAMES  a file of 9-byte voice frames; OUT.raw gets the 16-bit samples
#include <cstdio>
#include <vector>

#include "voice/voice_decoder.h"

using namespace dstar;

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: voice_parameters_dump FRAMES [OUT.raw]\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::FILE* samples = nullptr;
    if (argc == 3 && (samples = std::fopen(argv[2], "wb")) == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    uint8_t frame[AMBE_FRAME_BYTES];
    for (long number = 0; std::fread(frame, 1, sizeof frame, in) == sizeof frame; ++number) {
        decoder.decode(frame, &decoded);
        const VoiceParameters& p = decoded.parameters;
        std::printf("{\"frame\":%ld,\"f0\":%.3f,\"harmonics\":%d,\"voiced\":[", number, p.f0Hz, p.harmonics);
        for (int l = 0; l < p.harmonics; ++l)
            std::printf("%s%d", l > 0 ? "," : "", p.voiced[l] ? 1 : 0);
        std::printf("],\"amplitudes\":[");
        for (int l = 0; l < p.harmonics; ++l)
            std::printf("%s%.6g", l > 0 ? "," : "", p.amplitudes[l]);
        std::printf("],\"gain\":%.6g,\"errors\":%d,\"kind\":\"%s\"}\n", p.gain, decoded.correctedBits,
                    voiceFrameKindName(decoded.kind));
        if (samples != nullptr)
            std::fwrite(decoded.samples.data(), sizeof(int16_t), decoded.samples.size(), samples);
    }
    std::fclose(in);
    if (samples != nullptr && std::fclose(samples) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    return 0;
}
