#include "voice/voice_decoder.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "testing/voice_test_frames.h"

namespace dstar {

namespace {

// The samples of the frames from the `from`-th on, through one decoder.
std::vector<int16_t> decodeAll(const std::vector<VoiceFrameBytes>& frames, size_t from = 0,
                               std::vector<DecodedVoiceFrame>* decoded = nullptr)
{
    VoiceDecoder decoder;
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames.size(); ++i) {
        DecodedVoiceFrame out;
        decoder.decode(frames[i].data(), &out);
        // `from` drops only samples: the earlier frames are still decoded, to bring the state up,
        // and still appear in `decoded`.
        if (i >= from)
            samples.insert(samples.end(), out.samples.begin(), out.samples.end());
        if (decoded != nullptr)
            decoded->push_back(out);
    }
    return samples;
}

std::vector<uint8_t> contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<VoiceFrameBytes> repeated(const VoiceFrameBytes& frame, size_t count)
{
    return std::vector<VoiceFrameBytes>(count, frame);
}

} // namespace

TEST(VoiceDecoder, TheSilenceFrameIsSilent)
{
    // Nothing is skipped, so the start of the stream must be quiet as well.
    const std::vector<int16_t> samples = decodeAll(repeated(silenceFrame(), 50));
    EXPECT_LT(rmsDbfs(samples), -50.0);
    int peak = 0;
    for (int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_LT(peak, 120); // -48.7 dBFS
}

TEST(VoiceDecoder, TheNullFrameIs14UnvoicedHarmonicsAt250Hz)
{
    // b0 of 124, the silence frame among them: every band unvoiced whatever
    // b1 says, its amplitudes decoded and predicted as a voice frame's, b2
    // its gain.
    struct Row {
        const char* name;
        VoiceFrameBytes frame;
    };
    AmbeIndices voiced = voicedIndices(124, 30);
    AmbeIndices louder = voiced;
    louder.gain = 40;
    const Row rows[] = {{"the silence frame", silenceFrame()},
                        {"every band voiced by b1", frameOf(voiced)},
                        {"a louder gain", frameOf(louder)}};
    for (const Row& row : rows) {
        std::vector<DecodedVoiceFrame> decoded;
        decodeAll({frameOf(voicedIndices(40, 30)), row.frame, row.frame}, 0, &decoded);
        const VoiceParameters& null = decoded[1].parameters;
        EXPECT_EQ(decoded[1].kind, VoiceFrameKind::Speech) << row.name;
        EXPECT_DOUBLE_EQ(null.f0Hz, 250.0) << row.name;
        ASSERT_EQ(null.harmonics, 14) << row.name;
        const AmbeIndices indices = indicesOf(decodeAmbeFrame(row.frame.data()).parameterBits);
        EXPECT_DOUBLE_EQ(null.gain, logGainOf(indices.gain)) << row.name;
        for (int l = 1; l <= 14; ++l)
            EXPECT_FALSE(null.voiced[l]) << row.name << ", harmonic " << l;
        // Predicted from the frame before: the second null frame differs
        // from the first.
        EXPECT_NE(decoded[2].parameters.amplitudes, null.amplitudes) << row.name;
    }
}

TEST(VoiceDecoder, ASteadyVowelHasTheReferenceDecodersLevel)
{
    // mbelib (ambe-judge at its default gain) gives these frames, 50 of each,
    // the RMS levels in the table; the project's own synthesis is to be within
    // 2 dB of them.
    struct Row {
        const char* name;
        int pitch;
        int gain;
        double referenceDbfs;
    };
    const Row rows[] = {
        {"low voice, quiet", 100, 0, -29.5},
        {"middle voice", 60, 10, -16.1},
        {"high voice, loud", 20, 16, -9.1},
    };
    for (const Row& row : rows) {
        // The first 10 of 50 frames are left out, so the onset does not weigh on the level; 40
        // frames, or 6400 samples, are measured.
        const std::vector<int16_t> samples =
            decodeAll(repeated(frameOf(voicedIndices(row.pitch, row.gain)), 50), 10);
        EXPECT_NEAR(rmsDbfs(samples), row.referenceDbfs, 2.0) << row.name;
    }
}

TEST(VoiceDecoder, ExtremeGainsSaturateAndNeverWrap)
{
    // The gain shifts every log amplitude alike, so the loudest gain gives the
    // quietest one's waveform scaled up: where it is beyond 16 bits it must
    // stop at full scale, never wrap to the other sign.
    for (int voicing : {15, 0}) {
        // Voicing 15 sets all four region bits and 0 sets none, so both the voiced and the
        // unvoiced synthesis are driven past full scale.
        AmbeIndices loudest = voicedIndices(0, 63);
        loudest.voicing = voicing;
        AmbeIndices quietest = loudest;
        quietest.gain = 0;
        const std::vector<int16_t> loud = decodeAll(repeated(frameOf(loudest), 30), 20);
        // Both streams differ in gain alone and start from rest, so sample n of one belongs to
        // sample n of the other.
        const std::vector<int16_t> quiet = decodeAll(repeated(frameOf(quietest), 30), 20);
        int fullScale = 0;
        int wrong = 0;
        for (size_t n = 0; n < loud.size(); ++n) {
            fullScale += loud[n] == 32767 || loud[n] == -32768;
            // Quiet samples under 8 are passed over, as rounding leaves too little of them to
            // compare sign and size. A wrap of 40000 would give -25536 and count as wrong against
            // a positive quiet sample.
            if (std::abs(quiet[n]) >= 8)
                wrong += (loud[n] > 0) != (quiet[n] > 0) || std::abs(loud[n]) < std::abs(quiet[n]);
        }
        // Makes sure that the limit was really reached, in more than 100 of the 1600 samples;
        // without it the check on signs could pass with nothing clipped.
        EXPECT_GT(fullScale, 100) << "voicing " << voicing;
        EXPECT_EQ(wrong, 0) << "voicing " << voicing;
    }
}

TEST(VoiceDecoder, UpToThreeCorrectionsInEachWordDecodeAsTheCleanFrame)
{
    // The chip repeats no frame for its count of corrections: up to three in
    // each of C0 and C1 play as the clean frame.
    struct Row {
        const char* name;
        std::vector<int> c0Flips;
        std::vector<int> c1Flips;
    };
    const Row rows[] = {
        {"one data bit of C0", {20}, {}},
        {"three check bits in each word", {1, 4, 9}, {0, 5, 10}},
        {"parity, a check bit and a data bit of C0, two check bits of C1", {0, 3, 17}, {2, 7}},
        {"three data bits of C1", {}, {11, 16, 22}},
        {"two data bits of C0 and one of C1, with check bits", {13, 23, 2}, {19, 1, 6}},
        {"two data bits in each word", {14, 21}, {12, 20}},
        {"one and three data bits", {15}, {11, 14, 18}},
        {"three and one data bits", {12, 18, 23}, {22}},
        {"three data bits in each word", {12, 16, 22}, {11, 15, 21}},
    };
    AmbeIndices second = voicedIndices(70, 38);
    second.voicing = 9;
    const std::vector<VoiceFrameBytes> clean = {frameOf(voicedIndices()), frameOf(second),
                                                frameOf(voicedIndices()), silenceFrame()};
    const std::vector<int16_t> expected = decodeAll(clean);
    for (const Row& row : rows) {
        std::vector<VoiceFrameBytes> damaged;
        for (const VoiceFrameBytes& frame : clean)
            damaged.push_back(withFlips(withFlips(frame, 0, row.c0Flips), 1, row.c1Flips));
        std::vector<DecodedVoiceFrame> decoded;
        EXPECT_EQ(decodeAll(damaged, 0, &decoded), expected) << row.name;
        for (const DecodedVoiceFrame& frame : decoded) {
            EXPECT_EQ(frame.correctedBits, static_cast<int>(row.c0Flips.size() + row.c1Flips.size()))
                << row.name;
            EXPECT_EQ(frame.kind, VoiceFrameKind::Speech) << row.name;
            EXPECT_FALSE(frame.uncorrectable) << row.name;
        }
    }
}

TEST(VoiceDecoder, LostFramesRepeatTheLastThreeTimesThenFadeOut)
{
    // Five good frames, six lost, one good: three repeats of the last good
    // frame, a fourth that fades it out, then silence.
    AmbeIndices lost = voicedIndices(90, 30);
    lost.voicing = 3;
    struct Row {
        const char* name;
        VoiceFrameBytes frame;
        bool uncorrectable;
    };
    VoiceFrameBytes allOnes;
    allOnes.fill(0xFF);
    auto withPitch = [lost](int pitch) {
        AmbeIndices indices = lost;
        indices.pitch = pitch;
        return frameOf(indices);
    };
    const Row rows[] = {
        {"four errors in C0, data bits", withFlips(frameOf(lost), 0, {12, 15, 19, 22}), true},
        {"four errors in C0, parity, check and data bits", withFlips(frameOf(lost), 0, {0, 5, 13, 20}), true},
        {"three errors in C0 and its parity bit", withFlips(frameOf(lost), 0, {0, 2, 14, 17}), true},
        {"b0 of 125", withPitch(125), false},
        {"b0 of 127", withPitch(127), false},
        {"the all-ones frame", allOnes, false},
    };
    for (const Row& row : rows) {
        const VoiceFrameBytes good = frameOf(voicedIndices(50, 25));
        std::vector<VoiceFrameBytes> frames(5, good);
        frames.insert(frames.end(), 6, row.frame);
        const VoiceFrameBytes after = frameOf(voicedIndices(60, 35));
        frames.push_back(after);
        std::vector<DecodedVoiceFrame> decoded;
        decodeAll(frames, 0, &decoded);
        const VoiceFrameKind kinds[] = {
            VoiceFrameKind::Repeat, VoiceFrameKind::Repeat, VoiceFrameKind::Repeat, VoiceFrameKind::Mute,
            VoiceFrameKind::Mute,   VoiceFrameKind::Mute,   VoiceFrameKind::Speech};
        // A frame's level moves with the phases of its harmonics: the steady
        // level is that of the three repeats together.
        std::vector<int16_t> repeats;
        for (size_t i = 5; i < 8; ++i)
            repeats.insert(repeats.end(), decoded[i].samples.begin(), decoded[i].samples.end());
        const double steady = rmsDbfs(repeats);
        for (size_t i = 5; i < frames.size(); ++i) {
            const DecodedVoiceFrame& frame = decoded[i];
            EXPECT_STREQ(voiceFrameKindName(frame.kind), voiceFrameKindName(kinds[i - 5]))
                << row.name << ", frame " << i;
            EXPECT_EQ(frame.uncorrectable, i < 11 && row.uncorrectable) << row.name << ", frame " << i;
            const double level = rmsDbfs({frame.samples.begin(), frame.samples.end()});
            if (i < 8) {
                EXPECT_EQ(frame.parameters.amplitudes, decoded[4].parameters.amplitudes)
                    << row.name << ", frame " << i;
                EXPECT_NEAR(level, steady, 2.0) << row.name << ", frame " << i;
            } else if (i == 8) {
                EXPECT_LT(level, steady - 2) << row.name << ", the fade";
                EXPECT_GT(level, steady - 20) << row.name << ", the fade";
            } else if (i < 11) {
                EXPECT_LT(level, -70) << row.name << ", frame " << i;
            }
        }
        // The prediction's memory is kept: the frame after the loss is
        // rebuilt from the last good frame, as if nothing had been lost.
        std::vector<DecodedVoiceFrame> unbroken;
        decodeAll({good, good, good, good, good, after}, 0, &unbroken);
        EXPECT_EQ(decoded.back().parameters.amplitudes, unbroken.back().parameters.amplitudes) << row.name;
    }
}

namespace {

VoiceFrameBytes toneFrame(int index, int volume)
{
    AmbeTone tone;
    tone.index = index;
    tone.volume = volume;
    VoiceFrameBytes frame;
    encodeAmbeFrame(parameterBits(tone), frame.data());
    return frame;
}

// The level in dB of the sine of `hz` in the samples (its power against the
// samples' full scale sine), by correlation over whole frames.
double sineLevel(const std::vector<int16_t>& samples, size_t from, size_t count, double hz)
{
    double c = 0;
    double s = 0;
    const double w = 2 * M_PI * hz / 8000;
    for (size_t n = from; n < from + count; ++n) {
        c += samples[n] * std::cos(w * n);
        s += samples[n] * std::sin(w * n);
    }
    return 20 * std::log10(2 * std::hypot(c, s) / count / 32767);
}

} // namespace

TEST(VoiceDecoder, ATonesFrameSoundsItsTone)
{
    // A single tone, index x 31.25 Hz at one dB a step of volume below a
    // full-scale sine, and the frame shows it; a tone frame without a tone it
    // can play is a lost frame, repeating the last.
    struct Row {
        const char* name;
        int index;
        int volume;
        bool plays;
    };
    const Row rows[] = {{"1875 Hz", 60, 232, true},
                        {"156.25 Hz", 5, 240, true},
                        {"3812.5 Hz", 122, 220, true},
                        {"index 4, below the tones", 4, 232, false},
                        {"index 123, above them", 123, 232, false},
                        {"a dual tone", 140, 232, false}};
    for (const Row& row : rows) {
        std::vector<VoiceFrameBytes> frames(3, frameOf(voicedIndices(50, 25)));
        frames.insert(frames.end(), 3, toneFrame(row.index, row.volume));
        std::vector<DecodedVoiceFrame> decoded;
        const std::vector<int16_t> samples = decodeAll(frames, 0, &decoded);
        for (size_t i = 3; i < 6; ++i) {
            EXPECT_STREQ(voiceFrameKindName(decoded[i].kind), row.plays ? "tone" : "repeat") << row.name;
            EXPECT_EQ(decoded[i].tone.index, row.plays ? row.index : 0) << row.name;
        }
        if (!row.plays)
            continue;
        EXPECT_EQ(decoded[4].tone.volume, row.volume) << row.name;
        EXPECT_EQ(decoded[4].parameters.harmonics, 0) << row.name;
        EXPECT_NEAR(decoded[4].parameters.f0Hz, row.index * 31.25, 1e-9) << row.name;
        // The last two frames are the tone alone.
        const double hz = row.index * 31.25;
        // 256 samples: a whole number of cycles of every tone.
        EXPECT_NEAR(sineLevel(samples, 4 * 160, 256, hz), row.volume - 255, 0.1) << row.name;
        EXPECT_NEAR(rmsDbfs({samples.begin() + 4 * 160, samples.begin() + 4 * 160 + 256}),
                    row.volume - 255 - 3.01, 0.1)
            << row.name;
    }
}

TEST(VoiceDecoder, TonesCrossFadeOver80Samples)
{
    // Silence, a tone, silence: the tone comes in linearly over the first 80
    // samples of its first frame and goes out over the first 80 of the frame
    // after it; between two tones the one fades into the other as fast. The
    // correlation over 16 samples of a sine that is rising or falling leaks:
    // within 1.2 dB (a fade of 60 or 100 samples is 2 dB off).
    const VoiceFrameBytes quiet = silenceFrame();
    const VoiceFrameBytes first = toneFrame(32, 245);  // 1 kHz at -10 dB
    const VoiceFrameBytes second = toneFrame(48, 245); // 1.5 kHz
    const std::vector<VoiceFrameBytes> frames = {quiet, quiet, first, first, second, quiet, quiet};
    const std::vector<int16_t> samples = decodeAll(frames);
    struct Row {
        const char* name;
        size_t from; // 16 samples from here: whole cycles of 1 and of 1.5 kHz
        double hz;
        double share; // of the tone's amplitude, on average over the 16 samples
    };
    const Row rows[] = {
        {"1 kHz before it", 1 * 160 + 80, 1000, 0},
        {"1 kHz coming in, first 16", 2 * 160, 1000, 0.1},
        {"1 kHz coming in, last 16", 2 * 160 + 64, 1000, 0.9},
        {"1 kHz, whole", 2 * 160 + 80, 1000, 1},
        {"1 kHz going out, first 16", 4 * 160, 1000, 0.9},
        {"1.5 kHz coming in, first 16", 4 * 160, 1500, 0.1},
        {"1.5 kHz, whole", 4 * 160 + 80, 1500, 1},
        {"1 kHz gone", 4 * 160 + 80, 1000, 0},
        {"1.5 kHz going out, last 16", 5 * 160 + 64, 1500, 0.1},
        {"1.5 kHz gone", 5 * 160 + 80, 1500, 0},
    };
    for (const Row& row : rows) {
        const double db = sineLevel(samples, row.from, 16, row.hz);
        if (row.share == 0)
            EXPECT_LT(db, -40) << row.name;
        else
            EXPECT_NEAR(db, -10 + 20 * std::log10(row.share), 1.2) << row.name;
    }
}

TEST(VoiceDecoder, SustainedBitErrorsMuteAsTheChipDoes)
{
    // The error level: 0.99 of itself plus each frame's corrected bits,
    // muting above 342. Three a frame never mute; four, five and six mute
    // from the 193rd, 115th and 84th frame on.
    struct Row {
        const char* name;
        std::vector<int> c0Flips;
        std::vector<int> c1Flips;
        size_t firstMuted; // counted from 1; 0 for never
    };
    const Row rows[] = {
        {"three a frame", {1, 4, 9}, {}, 0},
        {"four a frame", {14, 21}, {12, 20}, 193},
        {"five a frame", {0, 3, 17}, {2, 7}, 115},
        {"six a frame", {12, 16, 22}, {11, 15, 21}, 84},
    };
    const VoiceFrameBytes clean = frameOf(voicedIndices(50, 25));
    for (const Row& row : rows) {
        std::vector<VoiceFrameBytes> frames(400, withFlips(withFlips(clean, 0, row.c0Flips), 1, row.c1Flips));
        // and then clean frames, until the level has fallen below 342 again
        frames.insert(frames.end(), 100, clean);
        std::vector<DecodedVoiceFrame> decoded;
        decodeAll(frames, 0, &decoded);
        size_t firstMuted = 0;
        size_t lastMuted = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (decoded[i].kind == VoiceFrameKind::Mute) {
                // The first muted frame fades the voice out; those after it
                // are silent.
                if (firstMuted != 0) {
                    EXPECT_LT(rmsDbfs({decoded[i].samples.begin(), decoded[i].samples.end()}), -70)
                        << row.name << ", frame " << i + 1;
                }
                firstMuted = firstMuted == 0 ? i + 1 : firstMuted;
                lastMuted = i + 1;
            } else {
                EXPECT_EQ(decoded[i].kind, VoiceFrameKind::Speech) << row.name << ", frame " << i + 1;
            }
        }
        EXPECT_EQ(firstMuted, row.firstMuted) << row.name;
        // The level falls by 1 % a frame once the errors stop: ln(level / 342)
        // / 0.01005 frames later the stream plays again.
        if (row.firstMuted != 0) {
            const double level =
                100.0 * (row.c0Flips.size() + row.c1Flips.size()) * (1 - std::pow(0.99, 400));
            const size_t frames = static_cast<size_t>(std::ceil(std::log(level / 342) / -std::log(0.99)));
            EXPECT_EQ(lastMuted, 400 + frames - 1) << row.name;
        }
    }
}

TEST(VoiceDecoder, UnderTenPercentBitErrorsTheMuteFollowsTheErrorLevel)
{
    // Random flips of one bit in ten of C0 and C1: every frame is muted, repeated
    // or played exactly as the chip's rules give from its count of corrected
    // bits and whether C0 held four errors.
    std::mt19937 random(39);
    const std::vector<VoiceFrameBytes> clean = speechLikeFrames(3000, 17);
    std::vector<VoiceFrameBytes> frames;
    for (const VoiceFrameBytes& frame : clean) {
        std::vector<int> c0;
        std::vector<int> c1;
        for (int bit = 0; bit < 24; ++bit) {
            if (random() % 10 == 0)
                c0.push_back(bit);
        }
        for (int bit = 0; bit < 23; ++bit) {
            if (random() % 10 == 0)
                c1.push_back(bit);
        }
        frames.push_back(withFlips(withFlips(frame, 0, c0), 1, c1));
    }
    std::vector<DecodedVoiceFrame> decoded;
    decodeAll(frames, 0, &decoded);
    double level = 0;
    int lostInRow = 0;
    size_t muted = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        const DecodedVoiceFrame& frame = decoded[i];
        level = 0.99 * level + frame.correctedBits;
        const uint64_t bits = decodeAmbeFrame(frames[i].data()).parameterBits;
        const AmbeIndices indices = indicesOf(bits);
        // A tone frame with a single tone sounds it.
        const bool tone = indices.pitch == 126 && toneOf(bits).index >= 5 && toneOf(bits).index <= 122;
        const bool lost = frame.uncorrectable || (indices.pitch >= 125 && !tone);
        lostInRow = lost ? lostInRow + 1 : 0;
        const VoiceFrameKind expected = lost ? (lostInRow > 3 ? VoiceFrameKind::Mute : VoiceFrameKind::Repeat)
            : level > 342                    ? VoiceFrameKind::Mute
            : tone                           ? VoiceFrameKind::Tone
                                             : VoiceFrameKind::Speech;
        ASSERT_STREQ(voiceFrameKindName(frame.kind), voiceFrameKindName(expected)) << "frame " << i;
        muted += frame.kind == VoiceFrameKind::Mute;
    }
    // 4.7 bits a frame on average: the level settles near 470, muted.
    EXPECT_GT(muted, decoded.size() / 2);
}

TEST(VoiceDecoder, TheGoldenFramesSoundAsTheGoldenSamples)
{
    // voice/golden/: frames of silence, speech, bit errors, lost frames, tones and
    // untrusted bursts, and the samples this decoder made of them when the
    // file was written (benchmarks/voice_golden writes it anew, on purpose).
    // Each sample may differ by 2 of 32768: the decoder's arithmetic goes
    // through the C library's cos, exp and pow, whose last bit differs
    // between C libraries (glibc, mingw) and where a compiler fuses a multiply
    // and an add (arm64), and its float sums round to a whole sample once, so
    // a sample that lies near a half may round the other way. A change to the
    // synthesis itself (a phase, a band's noise, a gain, a frame's kind) moves
    // whole frames by far more.
    constexpr int TOLERANCE = 2;
    const std::string folder = VOICE_GOLDEN_FOLDER;
    const std::vector<uint8_t> frames = contentsOf(folder + "/frames.ambe");
    const std::vector<uint8_t> golden = contentsOf(folder + "/samples.raw");
    ASSERT_FALSE(frames.empty()) << folder;
    ASSERT_EQ(frames.size() % AMBE_FRAME_BYTES, 0u);
    ASSERT_EQ(golden.size(), frames.size() / AMBE_FRAME_BYTES * VOICE_FRAME_SAMPLES * 2);
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    size_t beyond = 0;
    int most = 0;
    size_t firstFrame = 0;
    for (size_t frame = 0; frame * AMBE_FRAME_BYTES < frames.size(); ++frame) {
        decoder.decode(&frames[frame * AMBE_FRAME_BYTES], &decoded);
        for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n) {
            const size_t at = 2 * (frame * VOICE_FRAME_SAMPLES + n);
            const int expected = static_cast<int16_t>(golden[at] | golden[at + 1] << 8);
            const int difference = std::abs(decoded.samples[n] - expected);
            if (difference > TOLERANCE && beyond++ == 0)
                firstFrame = frame;
            most = std::max(most, difference);
        }
    }
    EXPECT_EQ(beyond, 0u) << "samples beyond " << TOLERANCE << " of the golden ones, the first in frame "
                          << firstFrame << ", by at most " << most;
}

TEST(VoiceDecoder, KindsHaveTheirNames)
{
    EXPECT_STREQ(voiceFrameKindName(VoiceFrameKind::Speech), "speech");
    EXPECT_STREQ(voiceFrameKindName(VoiceFrameKind::Repeat), "repeat");
    EXPECT_STREQ(voiceFrameKindName(VoiceFrameKind::Mute), "mute");
    EXPECT_STREQ(voiceFrameKindName(VoiceFrameKind::Erasure), "erasure");
    EXPECT_STREQ(voiceFrameKindName(VoiceFrameKind::Tone), "tone");
}

} // namespace dstar
