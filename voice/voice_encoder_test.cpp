#include "voice/voice_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/ambe_frame.h"
#include "voice/enhance_spectrum.h"
#include "voice/level_control.h"
#include "voice/pi.h"
#include "voice/voice_decoder.h"

namespace dstar {

namespace {

// Frames from a sample's going in to its frame's coming out.
constexpr size_t DELAY = 3;

// Entry i of `frames` and of `decoded` is the same frame, while `samples` joins the output of the
// whole trip, so frame i begins at sample i * VOICE_FRAME_SAMPLES.
struct RoundTrip {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<DecodedVoiceFrame> decoded;
    std::vector<int16_t> samples;
};

// Encodes x (whole frames) and decodes the frames with the project's decoder.
RoundTrip roundTrip(const std::vector<float>& x)
{
    RoundTrip trip;
    // Both carry state from frame to frame, so each trip needs its own pair; a shared one would
    // predict the first frames from the signal before.
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    // A remainder shorter than a frame is dropped, and nothing is fed in after the end, so the
    // last DELAY frames of the input never come out.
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
        // The phase is summed sample by sample rather than taken as 2 * PI * f * t, so a gliding
        // pitch sounds at f0(t) at each moment and has no jumps.
        phase += 2 * PI * f / VOICE_SAMPLE_RATE;
        double v = 0;
        // The count of harmonics follows the pitch: 37 at 100 Hz, 11 at 330 Hz. f0 must stay above
        // zero, as the loop ends only when l * f reaches 3800.
        for (int l = 1; l * f < 3800; ++l) {
            const double hz = l * f;
            const double envelope = 1 / (1 + std::pow((hz - 600) / 150, 2)) +
                0.5 / (1 + std::pow((hz - 1100) / 200, 2)) + 0.1 / (1 + std::pow((hz - 2500) / 300, 2)) +
                0.01;
            // The phase term in l squared keeps the harmonics from cresting together, which would
            // make a sharp pulse with a far higher peak for the same power.
            v += envelope * std::cos(l * phase + 0.5 * l * l);
        }
        x[n] = float(v);
        square += v * v;
    }
    // -20 dBFS gives a root mean square of 0.1. Nothing is clipped here, so high levels pass full
    // scale: 6 dBFS gives about 2.0.
    const double scale = std::pow(10.0, dbfs / 20) / std::sqrt(square / double(x.size()));
    for (float& v : x)
        v = float(v * scale);
    return x;
}

std::vector<float> noise(double seconds, double amplitude, unsigned seed)
{
    std::vector<float> x(size_t(seconds * VOICE_SAMPLE_RATE));
    for (float& v : x) {
        // Unsigned arithmetic wraps, so a seed gives the same noise on each run. The shift drops
        // the lowest bits, which repeat soonest in such a generator, and the conversion to int
        // comes before the subtraction so that values can go negative.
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
        // The syllables start at 100, 120 and 140 Hz in turn, and each falls by 6 Hz over its 0.3
        // s.
        const double start = 100 + 20 * (syllable % 3);
        auto v = vowel([&](double t) { return start - 20 * t; }, 0.3, dbfs);
        // Half a sine wave fades the vowel in and out without clicks. It also halves the mean
        // square, so the shaped vowel lies about 3 dB under `dbfs`.
        for (size_t n = 0; n < v.size(); ++n)
            v[n] *= float(std::sin(PI * double(n) / double(v.size())));
        x.insert(x.end(), v.begin(), v.end());
        // Uniform noise has a root mean square of its amplitude over the square root of 3, so that
        // factor puts the hiss 10 dB below the vowels' nominal level.
        const auto hiss =
            noise(0.1, std::pow(10.0, (dbfs - 10) / 20) * std::sqrt(3.0), unsigned(syllable + 1));
        x.insert(x.end(), hiss.begin(), hiss.end());
        // The pause of 800 samples brings each syllable to 2400 + 800 + 800 = 4000 samples, or 0.5
        // s.
        x.insert(x.end(), 800, 0.0f);
    }
    return x;
}

double rmsDbfs(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double square = 0;
    for (size_t n = from; n < to; ++n)
        square += double(samples[n]) * samples[n];
    // The 1e-30 keeps the logarithm finite: pure silence gives -300 dB. The range must hold at
    // least one sample, or the mean is 0 / 0.
    return 10 * std::log10(square / double(to - from) / (32768.0 * 32768.0) + 1e-30);
}

// A frame that plays as silence, sent as speech: a pitch index of 0 to 123
// (a chip plays 124, the null frame, as a frame of its own gain), every band
// unvoiced, the quietest the codec plays (some -76 dBFS).
void expectSilent(const RoundTrip& trip, size_t i, const std::string& name)
{
    const AmbeIndices indices = indicesOf(decodeAmbeFrame(trip.frames[i].data()).parameterBits);
    EXPECT_LE(indices.pitch, 123) << name << " frame " << i;
    EXPECT_EQ(indices.voicing, 0) << name << " frame " << i;
    const size_t from = i * VOICE_FRAME_SAMPLES;
    EXPECT_LT(rmsDbfs(trip.samples, from, from + VOICE_FRAME_SAMPLES), -70) << name << " frame " << i;
}

TEST(VoiceEncoder, SendsSilentFramesForSilence)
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
            expectSilent(trip, i, row.name);
    }
}

TEST(VoiceEncoder, StartsWithSilenceForItsDelay)
{
    const RoundTrip trip = roundTrip(vowel([](double) { return 120.0; }, 0.2, -20));
    for (size_t i = 0; i < DELAY; ++i)
        expectSilent(trip, i, "a vowel");
}

TEST(VoiceEncoder, SendsPitchIndicesOfSpeechOnly)
{
    struct Row {
        std::string name;
        std::vector<float> input;
    };
    std::vector<float> speechAndSilence = speechLike(-25);
    speechAndSilence.insert(speechAndSilence.end(), 8000, 0.0f);
    const auto more = speechLike(-40);
    speechAndSilence.insert(speechAndSilence.end(), more.begin(), more.end());
    const std::vector<Row> rows = {
        {"speech and silence", speechAndSilence},
        {"loud noise", noise(1.0, 0.9, 3)},
        {"a high voice", vowel([](double t) { return 300 + 100 * t; }, 1.0, -20)},
    };
    for (const Row& row : rows) {
        const RoundTrip trip = roundTrip(row.input);
        for (size_t i = 0; i < trip.frames.size(); ++i)
            EXPECT_LE(indicesOf(decodeAmbeFrame(trip.frames[i].data()).parameterBits).pitch, 123)
                << row.name << " frame " << i;
    }
}

// The power of a decoded frame's harmonics at the output, dBFS (a full-scale
// square wave at 0), from its parameters: a sine's half its amplitude's
// square, an unvoiced harmonic's noise UNVOICED_NOISE_POWER times it.
double parameterDbfs(const VoiceParameters& p)
{
    double power = 0;
    for (int l = 1; l <= p.harmonics; ++l) {
        const double a = p.amplitudes[size_t(l)] * OUTPUT_GAIN / 32768.0;
        power += p.voiced[size_t(l)] ? a * a / 2 : UNVOICED_NOISE_POWER * a * a;
    }
    return 10 * std::log10(power + 1e-30);
}

// Each word starts after a pause at the level of its first frames, not louder
// as a gain chosen for a differential law would play it, and the words keep
// the input's level: bursts of a vowel at the speaking level, which the level
// control leaves as they are.
TEST(VoiceEncoder, PlaysOnsetsAfterAPauseAtTheInputsLevel)
{
    struct Row {
        std::string name;
        double f0;
        size_t pauseFrames;
    };
    const std::vector<Row> rows = {
        {"a low voice after 300 ms", 110, 15},
        {"a high voice after 300 ms", 220, 15},
        {"a low voice after 100 ms", 120, 5},
        {"a middle voice after a second", 160, 50},
    };
    for (const Row& row : rows) {
        std::vector<float> x;
        std::vector<size_t> onsets;
        for (int word = 0; word < 4; ++word) {
            x.insert(x.end(), row.pauseFrames * VOICE_FRAME_SAMPLES, 0.0f);
            onsets.push_back(x.size() / VOICE_FRAME_SAMPLES);
            // 300 ms of a vowel, each frame's mean square at the speaking level.
            const auto v = vowel([&](double) { return row.f0; }, 0.3, SPEECH_ENVELOPE_DBFS);
            x.insert(x.end(), v.begin(), v.end());
        }
        x.insert(x.end(), 10 * VOICE_FRAME_SAMPLES, 0.0f);
        const RoundTrip trip = roundTrip(x);
        double steady = 0;
        int steadyFrames = 0;
        for (size_t onset : onsets) {
            for (size_t i = onset; i < onset + 15; ++i) {
                const double out = parameterDbfs(trip.decoded[i + DELAY].parameters);
                if (i < onset + 2)
                    EXPECT_NEAR(out, SPEECH_ENVELOPE_DBFS, 2) << row.name << " onset frame " << i;
                else if (i + 1 < onset + 15) {
                    steady += out;
                    ++steadyFrames;
                }
            }
        }
        EXPECT_NEAR(steady / steadyFrames, SPEECH_ENVELOPE_DBFS, 1) << row.name;
    }
}

// Room noise before the first word comes out at its own level, not raised to
// the speech's (digital silence stays silent: SendsSilentFramesForSilence).
TEST(VoiceEncoder, KeepsTheNoiseBeforeTheFirstWordAtItsLevel)
{
    struct Row {
        std::string name;
        double noiseDbfs;
    };
    const std::vector<Row> rows = {{"room noise at -52 dBFS", -52}, {"room noise at -62 dBFS", -62}};
    for (const Row& row : rows) {
        // Two seconds of noise (uniform: its RMS is its amplitude over sqrt 3).
        std::vector<float> x = noise(2.0, std::pow(10.0, row.noiseDbfs / 20) * std::sqrt(3.0), 5);
        const auto speech = speechLike(-30);
        x.insert(x.end(), speech.begin(), speech.end());
        const RoundTrip trip = roundTrip(x);
        // The lead after the encoder's start, and before the speech's
        // look-ahead.
        const double lead = rmsDbfs(trip.samples, 10 * VOICE_FRAME_SAMPLES, 100 * VOICE_FRAME_SAMPLES);
        EXPECT_NEAR(lead, row.noiseDbfs, 3) << row.name;
        const double words = rmsDbfs(trip.samples, 110 * VOICE_FRAME_SAMPLES, trip.samples.size());
        EXPECT_GT(words, lead + 20) << row.name;
    }
}

// Pauses of background noise or hum between words are sent unvoiced, not as
// a voice at the lowest pitch.
TEST(VoiceEncoder, SendsNoisePausesUnvoiced)
{
    struct Row {
        std::string name;
        std::function<std::vector<float>(double seconds, unsigned seed)> pause;
    };
    auto hum = [](double seconds, unsigned) {
        std::vector<float> x(size_t(seconds * VOICE_SAMPLE_RATE));
        for (size_t n = 0; n < x.size(); ++n) {
            const double t = double(n) / VOICE_SAMPLE_RATE;
            x[n] = float(0.003 *
                         (std::sin(2 * PI * 60 * t) + 0.5 * std::sin(2 * PI * 180 * t) +
                          0.3 * std::sin(2 * PI * 300 * t)));
        }
        return x;
    };
    const std::vector<Row> rows = {
        {"background noise at -50 dBFS",
         [](double seconds, unsigned seed) { return noise(seconds, 0.00316 * std::sqrt(3.0), seed); }},
        {"mains hum", hum},
    };
    for (const Row& row : rows) {
        std::vector<float> x = row.pause(0.5, 1);
        std::vector<std::pair<size_t, size_t>> pauses;
        for (int word = 0; word < 4; ++word) {
            const auto v = vowel([&](double t) { return 130 - 30 * t; }, 0.4, -20);
            x.insert(x.end(), v.begin(), v.end());
            const size_t from = x.size() / VOICE_FRAME_SAMPLES;
            const auto p = row.pause(0.6, unsigned(word + 2));
            x.insert(x.end(), p.begin(), p.end());
            pauses.push_back({from + 3, x.size() / VOICE_FRAME_SAMPLES - 3});
        }
        const RoundTrip trip = roundTrip(x);
        for (const auto& [from, to] : pauses) {
            for (size_t i = from; i < to; ++i) {
                const auto& p = trip.decoded[i + DELAY].parameters;
                for (int l = 1; l <= p.harmonics; ++l)
                    ASSERT_FALSE(p.voiced[size_t(l)]) << row.name << " frame " << i << " harmonic " << l;
            }
        }
    }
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
    // Both glides change by a constant ratio, a little over 1 % a frame, and pass the geometric
    // mean of their ends after 1 s: about 160 Hz for the rising one.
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
            // Frame 6, the first one checked, is held against the pitch at 3.5 frames, or 70 ms.
            // The 5 % forgives a small lag but not a doubled or halved pitch.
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
    // The 4 dB either way above would allow levels 8 dB apart. This holds them within 3 dB of one
    // another, for inputs that span 37 dB.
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
    // Left unclamped: at 10 dBFS its root mean square is about 3.2, so the encoder itself meets
    // samples outside -1.0 to 1.0.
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
        // Loud input must not turn into frames that the decoder takes for anything but speech,
        // from the first frame after the delay.
        for (size_t i = DELAY; i < trip.decoded.size(); ++i)
            EXPECT_EQ(trip.decoded[i].kind, VoiceFrameKind::Speech) << row.name << " frame " << i;
    }
}

} // namespace

} // namespace dstar
