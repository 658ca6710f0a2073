#include "voice/voice_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/enhance_spectrum.h"
#include "voice/pi.h"
#include "voice/voice_decoder.h"

namespace dstar {

namespace {

const uint8_t SILENCE[AMBE_FRAME_BYTES] = {0x9E, 0x8D, 0x32, 0x88, 0x26, 0x1A, 0x3F, 0x61, 0xE8};
// Frames from a sample's going in to its frame's coming out.
constexpr size_t DELAY = 3;

struct RoundTrip {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<DecodedVoiceFrame> decoded;
    std::vector<int16_t> samples;
};

// Encodes x (whole frames) and decodes the frames with the project's decoder.
RoundTrip roundTrip(const std::vector<float>& x)
{
    RoundTrip trip;
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    for (size_t start = 0; start + VOICE_FRAME_SAMPLES <= x.size(); start += VOICE_FRAME_SAMPLES) {
        std::vector<uint8_t> frame(AMBE_FRAME_BYTES);
        encoder.encode(&x[start], frame.data());
        DecodedVoiceFrame decoded;
        decoder.decode(frame.data(), &decoded);
        trip.frames.push_back(frame);
        trip.samples.insert(trip.samples.end(), decoded.samples.begin(), decoded.samples.end());
        trip.decoded.push_back(decoded);
    }
    return trip;
}

// Harmonics of f0(t) up to 3.8 kHz under a vowel's envelope (formants at 600,
// 1100 and 2500 Hz), at `dbfs` as the mean square of the whole.
std::vector<float> vowel(const std::function<double(double)>& f0, double seconds, double dbfs)
{
    std::vector<float> x(size_t(seconds * VOICE_SAMPLE_RATE));
    double phase = 0, square = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double f = f0(double(n) / VOICE_SAMPLE_RATE);
        phase += 2 * PI * f / VOICE_SAMPLE_RATE;
        double v = 0;
        for (int l = 1; l * f < 3800; ++l) {
            const double hz = l * f;
            const double envelope = 1 / (1 + std::pow((hz - 600) / 150, 2)) +
                0.5 / (1 + std::pow((hz - 1100) / 200, 2)) + 0.1 / (1 + std::pow((hz - 2500) / 300, 2)) +
                0.01;
            v += envelope * std::cos(l * phase + 0.5 * l * l);
        }
        x[n] = float(v);
        square += v * v;
    }
    const double scale = std::pow(10.0, dbfs / 20) / std::sqrt(square / double(x.size()));
    for (float& v : x)
        v = float(v * scale);
    return x;
}

std::vector<float> noise(double seconds, double amplitude, unsigned seed)
{
    std::vector<float> x(size_t(seconds * VOICE_SAMPLE_RATE));
    for (float& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = float(amplitude * (double(int((seed >> 8) % 20001) - 10000) / 10000.0));
    }
    return x;
}

// Syllables: vowels on a falling pitch, a hiss, pauses; `dbfs` the vowels' level.
std::vector<float> speechLike(double dbfs)
{
    std::vector<float> x;
    for (int syllable = 0; syllable < 6; ++syllable) {
        const double start = 100 + 20 * (syllable % 3);
        auto v = vowel([&](double t) { return start - 20 * t; }, 0.3, dbfs);
        for (size_t n = 0; n < v.size(); ++n)
            v[n] *= float(std::sin(PI * double(n) / double(v.size())));
        x.insert(x.end(), v.begin(), v.end());
        const auto hiss =
            noise(0.1, std::pow(10.0, (dbfs - 10) / 20) * std::sqrt(3.0), unsigned(syllable + 1));
        x.insert(x.end(), hiss.begin(), hiss.end());
        x.insert(x.end(), 800, 0.0f);
    }
    return x;
}

double rmsDbfs(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double square = 0;
    for (size_t n = from; n < to; ++n)
        square += double(samples[n]) * samples[n];
    return 10 * std::log10(square / double(to - from) / (32768.0 * 32768.0) + 1e-30);
}

TEST(VoiceEncoder, SendsTheSilenceFrameForSilence)
{
    struct Row {
        std::string name;
        std::vector<float> input;
    };
    const std::vector<Row> rows = {
        {"digital silence", std::vector<float>(8000, 0.0f)},
        {"noise at -100 dBFS", noise(1.0, 1e-5, 9)},
    };
    for (const Row& row : rows) {
        const RoundTrip trip = roundTrip(row.input);
        for (size_t i = 0; i < trip.frames.size(); ++i)
            EXPECT_EQ(std::memcmp(trip.frames[i].data(), SILENCE, AMBE_FRAME_BYTES), 0)
                << row.name << " frame " << i;
    }
}

TEST(VoiceEncoder, StartsWithSilenceForItsDelay)
{
    const RoundTrip trip = roundTrip(vowel([](double) { return 120.0; }, 0.2, -20));
    for (size_t i = 0; i < DELAY; ++i)
        EXPECT_EQ(std::memcmp(trip.frames[i].data(), SILENCE, AMBE_FRAME_BYTES), 0) << "frame " << i;
}

TEST(VoiceEncoder, RecoversThePitchOfSteadyVowels)
{
    for (double f0 : {75.0, 100.0, 130.0, 180.0, 240.0, 330.0}) {
        const RoundTrip trip = roundTrip(vowel([&](double) { return f0; }, 1.0, -20));
        for (size_t i = DELAY + 3; i < trip.decoded.size(); ++i) {
            const auto& p = trip.decoded[i].parameters;
            // Within 2 %: the pitch index's steps are 1.5 %.
            EXPECT_NEAR(p.f0Hz, f0, 0.02 * f0) << f0 << " Hz, frame " << i;
            ASSERT_GT(p.harmonics, 0);
            EXPECT_TRUE(p.voiced[1]) << f0 << " Hz, frame " << i;
        }
    }
}

TEST(VoiceEncoder, FollowsAGlideWithoutOctaveErrors)
{
    struct Row {
        std::string name;
        std::function<double(double)> f0;
    };
    const std::vector<Row> rows = {
        {"rising 85 to 300 Hz", [](double t) { return 85 * std::pow(300.0 / 85, t / 2); }},
        {"falling 260 to 80 Hz", [](double t) { return 260 * std::pow(80.0 / 260, t / 2); }},
    };
    for (const Row& row : rows) {
        const RoundTrip trip = roundTrip(vowel(row.f0, 2.0, -20));
        for (size_t i = DELAY + 3; i < trip.decoded.size(); ++i) {
            // The input's pitch at the middle of the frame that came out as frame i.
            const double expected =
                row.f0((double(i - DELAY) + 0.5) * VOICE_FRAME_SAMPLES / VOICE_SAMPLE_RATE);
            EXPECT_NEAR(trip.decoded[i].parameters.f0Hz, expected, 0.05 * expected)
                << row.name << ", frame " << i;
        }
    }
}

TEST(VoiceEncoder, RecoversTheSpectralEnvelope)
{
    for (double f0 : {100.0, 160.0, 230.0}) {
        const RoundTrip trip = roundTrip(vowel([&](double) { return f0; }, 1.0, -20));
        // The vowel's harmonics against the amplitudes the decoder sounds
        // (after its sharpening of the spectrum), both in dB relative to their
        // own strongest.
        std::vector<double> expected;
        for (int l = 1; l * f0 < 3800; ++l) {
            const double hz = l * f0;
            expected.push_back(20 *
                               std::log10(1 / (1 + std::pow((hz - 600) / 150, 2)) +
                                          0.5 / (1 + std::pow((hz - 1100) / 200, 2)) +
                                          0.1 / (1 + std::pow((hz - 2500) / 300, 2)) + 0.01));
        }
        const double top = *std::max_element(expected.begin(), expected.end());
        for (size_t i = DELAY + 10; i < trip.decoded.size(); ++i) {
            const auto& p = trip.decoded[i].parameters;
            PerHarmonic<double> heard{};
            enhanceSpectrum(p.f0Hz, p.harmonics, p.amplitudes, &heard);
            const double strongest =
                20 * std::log10(*std::max_element(heard.begin() + 1, heard.begin() + 1 + p.harmonics));
            double square = 0;
            size_t count = 0;
            for (size_t l = 0; l < size_t(p.harmonics) && l < expected.size(); ++l) {
                // The harmonics within 30 dB of the strongest.
                if (expected[l] - top < -30)
                    continue;
                const double d = (20 * std::log10(heard[l + 1]) - strongest) - (expected[l] - top);
                square += d * d;
                ++count;
            }
            EXPECT_LT(std::sqrt(square / double(count)), 4.5) << f0 << " Hz, frame " << i;
        }
    }
}

TEST(VoiceEncoder, BringsSpeechOfAnyLevelToOneLevel)
{
    std::vector<double> levels;
    for (double dbfs : {-40.0, -30.0, -20.0, -10.0, -3.0}) {
        const auto x = speechLike(dbfs);
        const RoundTrip trip = roundTrip(x);
        // From the second syllable on, once the level control has settled.
        const double level = rmsDbfs(trip.samples, 8000, trip.samples.size());
        levels.push_back(level);
        int16_t peak = 0;
        for (int16_t s : trip.samples)
            peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
        EXPECT_LT(peak, 32000) << dbfs << " dBFS";
        // A normal speaking level: the syllables about 20 dB below full scale.
        EXPECT_NEAR(level, -21, 4) << dbfs << " dBFS";
    }
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*hi - *lo, 3.0);
}

TEST(VoiceEncoder, EncodesLoudNoiseAndClippedSpeech)
{
    struct Row {
        std::string name;
        std::vector<float> input;
    };
    std::vector<float> clipped = vowel([](double t) { return 110 + 30 * t; }, 1.0, 6);
    for (float& v : clipped)
        v = std::clamp(v, -1.0f, 1.0f);
    std::vector<float> beyond = vowel([](double) { return 140.0; }, 1.0, 10);
    const std::vector<Row> rows = {
        {"full-scale noise", noise(1.0, 1.0, 5)},
        {"speech clipped at full scale", clipped},
        {"samples beyond full scale", beyond},
    };
    for (const Row& row : rows) {
        const RoundTrip trip = roundTrip(row.input);
        int16_t peak = 0;
        for (int16_t s : trip.samples)
            peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
        EXPECT_LT(peak, 32000) << row.name;
        const double level = rmsDbfs(trip.samples, 4000, trip.samples.size());
        EXPECT_GT(level, -35) << row.name;
        EXPECT_LT(level, -10) << row.name;
        for (size_t i = DELAY; i < trip.decoded.size(); ++i)
            EXPECT_EQ(trip.decoded[i].kind, VoiceFrameKind::Speech) << row.name << " frame " << i;
    }
}

} // namespace

} // namespace dstar
