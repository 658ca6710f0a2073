// voice_golden: writes the decoder's golden file, the samples that this build's
// decoder makes of the golden frames, and says how far they moved from the
// samples there before. Run by hand after a change to the sound made on
// purpose, never by a test:
//
//   voice_golden [--new-frames] FOLDER
//     FOLDER/frames.ambe    the frames, 9 bytes each (written anew from
//                           goldenFrames() with --new-frames)
//     FOLDER/samples.raw    their samples, 16-bit little-endian, 8 kHz, mono
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/voice_test_frames.h"
#include "voice/voice_decoder.h"

using namespace dstar;

namespace {

std::vector<uint8_t> contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    const bool newFrames = argc == 3 && std::string(argv[1]) == "--new-frames";
    if (argc != 2 && !newFrames) {
        std::fputs("usage: voice_golden [--new-frames] FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[argc - 1];
    const std::string framesPath = folder + "/frames.ambe";
    const std::string samplesPath = folder + "/samples.raw";
    if (newFrames) {
        std::ofstream out(framesPath, std::ios::binary);
        for (const VoiceFrameBytes& frame : goldenFrames())
            out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        if (!out) {
            std::perror(framesPath.c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> frames = contentsOf(framesPath);
    if (frames.empty() || frames.size() % AMBE_FRAME_BYTES != 0) {
        std::fprintf(stderr, "voice_golden: %s is not a file of frames\n", framesPath.c_str());
        return 1;
    }
    const std::vector<uint8_t> before = contentsOf(samplesPath);
    std::vector<uint8_t> after;
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    for (size_t at = 0; at < frames.size(); at += AMBE_FRAME_BYTES) {
        decoder.decode(&frames[at], &decoded);
        for (int16_t sample : decoded.samples) {
            after.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
            after.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
    }
    size_t moved = 0;
    int most = 0;
    for (size_t at = 0; at + 1 < after.size() && at + 1 < before.size(); at += 2) {
        const int old = static_cast<int16_t>(before[at] | before[at + 1] << 8);
        const int now = static_cast<int16_t>(after[at] | after[at + 1] << 8);
        moved += old != now;
        most = std::max(most, std::abs(old - now));
    }
    std::ofstream out(samplesPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(after.data()), static_cast<std::streamsize>(after.size()));
    if (!out) {
        std::perror(samplesPath.c_str());
        return 1;
    }
    std::printf("voice_golden: %zu frames, %zu samples; ", frames.size() / AMBE_FRAME_BYTES,
                after.size() / 2);
    if (before.size() == after.size())
        std::printf("%zu samples moved, by at most %d\n", moved, most);
    else
        std::printf("no samples of the same length before\n");
    return 0;
}
