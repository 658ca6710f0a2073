#include "voice/voice_decoder.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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
    const std::vector<int16_t> samples = decodeAll(repeated(silenceFrame(), 50));
    EXPECT_LT(rmsDbfs(samples), -50.0);
    int peak = 0;
    for (int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_LT(peak, 120); // -48.7 dBFS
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
        AmbeIndices loudest = voicedIndices(0, 63);
        loudest.voicing = voicing;
        AmbeIndices quietest = loudest;
        quietest.gain = 0;
        const std::vector<int16_t> loud = decodeAll(repeated(frameOf(loudest), 30), 20);
        const std::vector<int16_t> quiet = decodeAll(repeated(frameOf(quietest), 30), 20);
        int fullScale = 0;
        int wrong = 0;
        for (size_t n = 0; n < loud.size(); ++n) {
            fullScale += loud[n] == 32767 || loud[n] == -32768;
            if (std::abs(quiet[n]) >= 8)
                wrong += (loud[n] > 0) != (quiet[n] > 0) || std::abs(loud[n]) < std::abs(quiet[n]);
        }
        EXPECT_GT(fullScale, 100) << "voicing " << voicing;
        EXPECT_EQ(wrong, 0) << "voicing " << voicing;
    }
}

TEST(VoiceDecoder, CorrectableErrorsDecodeAsTheCleanFrameAndAreCounted)
{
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

TEST(VoiceDecoder, UntrustedFramesRepeatTheLastGoodThreeTimesThenMute)
{
    // More than 3 data bits corrected in C0 and C1 together: the frame is not
    // trusted, as the reference decoder has it.
    const VoiceFrameBytes good = frameOf(voicedIndices(50, 40));
    AmbeIndices other = voicedIndices(90, 30);
    other.voicing = 3;
    const VoiceFrameBytes bad = withFlips(withFlips(frameOf(other), 0, {14, 21}), 1, {12, 20});
    const std::vector<VoiceFrameBytes> frames = {good, bad, bad, bad, bad, bad, good};
    const VoiceFrameKind kinds[] = {VoiceFrameKind::Speech, VoiceFrameKind::Repeat, VoiceFrameKind::Repeat,
                                    VoiceFrameKind::Repeat, VoiceFrameKind::Mute,   VoiceFrameKind::Repeat,
                                    VoiceFrameKind::Speech};
    std::vector<DecodedVoiceFrame> decoded;
    decodeAll(frames, 0, &decoded);
    for (size_t i = 0; i < frames.size(); ++i) {
        const DecodedVoiceFrame& frame = decoded[i];
        EXPECT_EQ(voiceFrameKindName(frame.kind), std::string(voiceFrameKindName(kinds[i]))) << "frame " << i;
        EXPECT_EQ(frame.uncorrectable, frames[i] == bad) << "frame " << i;
        EXPECT_EQ(frame.correctedBits, frames[i] == bad ? 4 : 0) << "frame " << i;
    }
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(decoded[i].parameters.harmonics, decoded[0].parameters.harmonics) << "frame " << i;
        EXPECT_EQ(decoded[i].parameters.amplitudes, decoded[0].parameters.amplitudes) << "frame " << i;
        EXPECT_GT(rmsDbfs({decoded[i].samples.begin(), decoded[i].samples.end()}), -60) << "frame " << i;
    }
    // Muted, then a repeat of the muted stream's rest: silence both.
    for (size_t i = 4; i <= 5; ++i) {
        EXPECT_EQ(rmsDbfs({decoded[i].samples.begin(), decoded[i].samples.end()}), -200.0) << "frame " << i;
        EXPECT_EQ(decoded[i].parameters.harmonics, 30) << "frame " << i;
    }
}

TEST(VoiceDecoder, ToneFramesAreSilentAndRestartTheStream)
{
    AmbeIndices tone = voicedIndices();
    tone.pitch = 126;
    std::vector<DecodedVoiceFrame> decoded;
    const std::vector<VoiceFrameBytes> frames = {frameOf(voicedIndices()), frameOf(tone),
                                                 frameOf(voicedIndices())};
    decodeAll(frames, 0, &decoded);
    EXPECT_EQ(decoded[1].kind, VoiceFrameKind::Tone);
    EXPECT_EQ(rmsDbfs({decoded[1].samples.begin(), decoded[1].samples.end()}), -200.0);
    // The frame after it is predicted from rest, as the first of a stream is.
    std::vector<DecodedVoiceFrame> fresh;
    decodeAll({frameOf(voicedIndices())}, 0, &fresh);
    EXPECT_EQ(decoded[2].parameters.amplitudes, fresh[0].parameters.amplitudes);
    EXPECT_EQ(decoded[2].samples, fresh[0].samples);
}

TEST(VoiceDecoder, TheGoldenFramesSoundAsTheGoldenSamples)
{
    // voice/golden/: frames of silence, speech, bit errors, tone frames and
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
