/*
 * Makes nine-byte voice frames by encoding chosen quantiser indices, or by flipping bits in frames
 * already encoded. The seeded generators do this for whole passages, and goldenFrames joins their
 * output with damaged frames and tones into one fixed sequence. Randomness comes from a local
 * generator with a given seed, so the order of the draws decides the frames: a draw added or moved
 * changes those after it. A level measure for samples stands apart from the rest.
 */
#include "testing/voice_test_frames.h"

#include <cmath>
#include <random>

namespace dstar {

VoiceFrameBytes frameOf(const AmbeIndices& indices)
{
    VoiceFrameBytes frame{};
    encodeAmbeFrame(parameterBits(indices), frame.data());
    return frame;
}

AmbeIndices voicedIndices(int pitch, int gain)
{
    AmbeIndices indices;
    indices.pitch = pitch;
    indices.voicing = 15;
    indices.gain = gain;
    indices.prba24 = 471; // a spectrum that falls with frequency
    indices.prba58 = 64;
    indices.hoc[0] = 10;
    indices.hoc[1] = 8;
    indices.hoc[2] = 9;
    indices.hoc[3] = 5;
    return indices;
}

VoiceFrameBytes silenceFrame()
{
    return {0x9E, 0x8D, 0x32, 0x88, 0x26, 0x1A, 0x3F, 0x61, 0xE8};
}

// Bit n is the one worth 1 << n in the unpacked word, and a word other than 0 means C1. A bit
// listed twice is flipped back. Errors in both words take two nested calls.
VoiceFrameBytes withFlips(const VoiceFrameBytes& frame, int word, const std::vector<int>& bits)
{
    AmbeFrameWords words = frameWords(frame.data());
    for (int bit : bits) {
        if (word == 0)
            words.c0 ^= 1u << bit;
        else
            words.c1 ^= 1u << bit;
    }
    VoiceFrameBytes flipped{};
    putFrameWords(words, flipped.data());
    return flipped;
}

// Silence and an empty vector give -200, as the logarithm of zero has no finite value. A constant
// 16384 gives 20 * log10(0.5), about -6 dB.
double rmsDbfs(const std::vector<int16_t>& samples)
{
    double energy = 0;
    for (int16_t sample : samples)
        energy += static_cast<double>(sample) * sample;
    const double rms = samples.empty() ? 0 : std::sqrt(energy / samples.size());
    return rms > 0 ? 20 * std::log10(rms / 32768.0) : -200.0;
}

std::vector<VoiceFrameBytes> randomFrames(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<VoiceFrameBytes> frames;
    for (size_t i = 0; i < count; ++i) {
        AmbeIndices indices;
        // Each divisor is a power of two, so the remainders cover their range evenly; together
        // they draw 49 bits a frame.
        indices.pitch = static_cast<int>(random() % 128);
        indices.voicing = static_cast<int>(random() % 16);
        indices.gain = static_cast<int>(random() % 64);
        indices.prba24 = static_cast<int>(random() % 512);
        indices.prba58 = static_cast<int>(random() % 128);
        for (int k = 0; k < 3; ++k)
            indices.hoc[k] = static_cast<int>(random() % 16);
        indices.hoc[3] = static_cast<int>(random() % 8);
        indices.spare = static_cast<int>(random() % 2);
        frames.push_back(frameOf(indices));
    }
    return frames;
}

// With the same seed, a smaller count gives the beginning of a longer passage. The outer loop ends
// because every syllable has at least five vowel frames to add.
std::vector<VoiceFrameBytes> speechLikeFrames(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    auto between = [&random](int low, int high) {
        return low + static_cast<int>(random() % (high - low + 1));
    };
    // Moves value by at most size either way, then holds it within low and high: 109 with a draw
    // of +2 and a high of 110 gives 110.
    auto step = [&](int value, int low, int high, int size) {
        value += between(-size, size);
        return value < low ? low : value > high ? high : value;
    };
    std::vector<VoiceFrameBytes> frames;
    // Kept across pauses and syllables, so that each vowel starts from the gain and spectrum the
    // frames before it left.
    AmbeIndices indices = voicedIndices(60, 8);
    int pitch = 60;
    while (frames.size() < count) {
        // A pause, then a word of syllables: a consonant, then a vowel.
        const int pause = between(0, 12);
        for (int i = 0; i < pause && frames.size() < count; ++i)
            frames.push_back(silenceFrame());
        const int syllables = between(1, 4);
        for (int s = 0; s < syllables; ++s) {
            const int consonant = between(0, 6);
            for (int i = 0; i < consonant && frames.size() < count; ++i) {
                indices.voicing = between(0, 3);
                indices.gain = step(indices.gain, 2, 20, 4);
                indices.prba24 = between(0, 511);
                indices.prba58 = between(0, 127);
                frames.push_back(frameOf(indices));
            }
            const int vowel = between(5, 20);
            const int contour = between(-1, 1);
            for (int i = 0; i < vowel && frames.size() < count; ++i) {
                // The contour is fixed for the vowel and makes the pitch drift: with +1, a frame
                // moves it by -1 to +3.
                pitch = step(pitch + contour, 10, 110, 2);
                indices.pitch = pitch;
                indices.voicing = between(0, 9) < 7 ? 15 : between(8, 15);
                // The first three frames swell: a gain of 8 becomes 8 to 14, where later frames
                // move it by at most 3 either way.
                indices.gain = step(i < 3 ? indices.gain + 3 : indices.gain, 4, 24, 3);
                indices.prba24 = step(indices.prba24, 0, 511, 20);
                indices.prba58 = step(indices.prba58, 0, 127, 8);
                for (int k = 0; k < 3; ++k)
                    indices.hoc[k] = step(indices.hoc[k], 0, 15, 2);
                indices.hoc[3] = step(indices.hoc[3], 0, 7, 1);
                frames.push_back(frameOf(indices));
            }
        }
    }
    return frames;
}

// Gives 405 frames. Their order and the seeds are part of the result, so a change to either, or to
// a generator's draws, no longer matches a golden file made from them.
std::vector<VoiceFrameBytes> goldenFrames()
{
    std::vector<VoiceFrameBytes> frames(10, silenceFrame());
    auto add = [&frames](const std::vector<VoiceFrameBytes>& more) {
        frames.insert(frames.end(), more.begin(), more.end());
    };
    const std::vector<VoiceFrameBytes> speech = speechLikeFrames(120, 7);
    add(speech);
    // Correctable flips: check, parity and data bits, up to three a word.
    const std::vector<std::vector<int>> c0Flips = {{20}, {0, 3, 17}, {1, 4, 9}, {13, 23}, {}};
    const std::vector<std::vector<int>> c1Flips = {{}, {2, 7}, {0, 5, 10}, {19}, {11, 16, 22}};
    // Both lists are indexed alike, so five pairs of damage repeat eight times: the first flips
    // one bit of C0 alone, the third flips three in each word.
    for (size_t i = 0; i < 40; ++i)
        frames.push_back(withFlips(withFlips(speech[i], 0, c0Flips[i % 5]), 1, c1Flips[i % 5]));
    add(randomFrames(30, 11));
    AmbeIndices tone = voicedIndices(50, 30);
    for (int pitch : {126, 127}) {
        tone.pitch = pitch;
        frames.push_back(frameOf(voicedIndices(50, 30)));
        frames.push_back(frameOf(tone));
    }
    // Two data bits of each word, one frame alone and then six in a row:
    // played as the clean frames (mbelib, trusting no more than three
    // corrections a frame, repeats them).
    const std::vector<VoiceFrameBytes> more = speechLikeFrames(60, 13);
    for (size_t i = 0; i < more.size(); ++i) {
        const bool untrusted = i == 10 || (i >= 30 && i < 36);
        frames.push_back(untrusted ? withFlips(withFlips(more[i], 0, {14, 21}), 1, {12, 20}) : more[i]);
    }
    // The chip's lost frames: b0 of 125, four errors in C0; and three
    // corrections in each word, which play as the clean frame.
    const std::vector<VoiceFrameBytes> after = speechLikeFrames(130, 19);
    AmbeIndices lost = voicedIndices(50, 30);
    lost.pitch = 125;
    // Uses frames 0 to 6 of the passage, with the lost frame put between 1 and 2; the loop over
    // sustained errors goes on from frame 7.
    add({after[0], after[1], frameOf(lost), after[2], withFlips(after[3], 0, {2, 9, 15, 21}), after[4],
         withFlips(withFlips(after[5], 0, {1, 12, 19}), 1, {3, 11, 18}), after[6]});
    // Tones: speech, a tone of 1 kHz, another of 1.5 kHz, speech.
    for (int index : {32, 32, 32, 48, 48}) {
        AmbeTone played;
        played.index = index;
        played.volume = 240;
        VoiceFrameBytes frame;
        encodeAmbeFrame(parameterBits(played), frame.data());
        frames.push_back(frame);
    }
    // Sustained errors: three corrections in each word a frame, which mute
    // from the 84th frame until the error level has fallen back.
    for (size_t i = 7; i < 107; ++i)
        frames.push_back(withFlips(withFlips(after[i], 0, {3, 10, 16}), 1, {0, 8, 21}));
    // The braces make a vector from the iterator pair: the last 23 of the 130 frames, undamaged.
    add({after.begin() + 107, after.end()});
    add(std::vector<VoiceFrameBytes>(5, silenceFrame()));
    return frames;
}

} // namespace dstar
