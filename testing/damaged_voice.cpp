#include "testing/damaged_voice.h"

#include "link/voice_frame.h"

namespace dstar {

Bytes silenceWithFlippedBits(const std::vector<size_t>& bits)
{
    Bytes voice(VOICE_SILENCE.begin(), VOICE_SILENCE.end());
    for (const size_t bit : bits)
        voice[bit / 8 % voice.size()] ^= uint8_t(1u << (bit % 8));
    return voice;
}

std::vector<Bytes> damagedVoiceRun()
{
    std::vector<Bytes> run = {silenceWithFlippedBits({}), silenceWithFlippedBits({0}),
                              silenceWithFlippedBits({3, 30, 61}),
                              silenceWithFlippedBits({1, 2, 5, 40, 44, 70})};
    // A burst over the first bytes, where the first word's bits travel among
    // the others': more than it corrects, for six frames in a row.
    std::vector<size_t> burst;
    for (size_t bit = 0; bit < 24; ++bit)
        burst.push_back(bit);
    for (int frame = 0; frame < 6; ++frame)
        run.push_back(silenceWithFlippedBits(burst));
    run.push_back(Bytes(VOICE_SILENCE.size(), 0xFF));
    run.push_back(silenceWithFlippedBits({}));
    return run;
}

} // namespace dstar
