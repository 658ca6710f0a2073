#include "daplow/speech_reader.h"

#include <cmath>
#include <gtest/gtest.h>

#include "testing/audio_files.h"
#include "testing/scratch_folder.h"
#include "voice/voice_decoder.h"

namespace dstar {

namespace {

// Every sample that a reader of the file gives, 20 ms at a time.
std::vector<float> speechOf(const std::string& path, size_t& frames, std::string& failure)
{
    std::unique_ptr<wxFFile> file(new wxFFile);
    EXPECT_TRUE(file->Open(path, "rb"));
    std::unique_ptr<AudioFile> audio(new AudioFile);
    EXPECT_TRUE(audio->open(std::move(file), failure)) << failure;
    SpeechReader reader(std::move(audio));
    std::vector<float> samples;
    float frame[VOICE_FRAME_SAMPLES];
    frames = 0;
    while (reader.nextFrame(frame)) {
        samples.insert(samples.end(), frame, frame + VOICE_FRAME_SAMPLES);
        ++frames;
    }
    failure.clear();
    reader.failed(failure);
    return samples;
}

double rmsOf(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

size_t zeroCrossingsOf(const std::vector<float>& samples, size_t from, size_t to)
{
    size_t crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    return crossings;
}

// A tone of 1 kHz at half of full scale, 1.01 s long (50.5 frames at 8 kHz), at
// every rate: it comes out at 8 kHz in 51 frames, at its pitch and its level.
TEST(SpeechReader, ResamplesEveryRateTo8kHzKeepingPitchAndLevel)
{
    ScratchFolder folder;
    const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
    for (int rate : rates) {
        const std::string name = std::to_string(rate) + " Hz";
        const std::string path = folder.path + "/tone.wav";
        ASSERT_TRUE(writeAudioFile(path, {"WAV", WAV_INT16, rate, 1}, toneOf(1000, 0.5, 1.01, rate))) << name;
        size_t frames = 0;
        std::string failure;
        const std::vector<float> speech = speechOf(path, frames, failure);
        EXPECT_EQ(failure, "") << name;
        EXPECT_EQ(frames, 51u) << name;
        // The middle second, away from the resampler's edges: 2000 crossings.
        ASSERT_GE(speech.size(), 8040u) << name;
        const size_t crossings = zeroCrossingsOf(speech, 40, 8040);
        EXPECT_NEAR(double(crossings), 2000.0, 2.0) << name;
        const double level = 20 * std::log10(rmsOf(speech, 40, 8040) / (0.5 / std::sqrt(2.0)));
        EXPECT_NEAR(level, 0.0, 0.1) << name << ": dB from the input's level";
        // The last half frame is silence.
        EXPECT_LT(rmsOf(speech, 8100, 8160), 0.01) << name;
    }
}

TEST(SpeechReader, LeavesOutWhatLiesAbove4kHz)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/high.wav";
    ASSERT_TRUE(writeAudioFile(path, {"WAV", WAV_INT16, 48000, 1}, toneOf(5000, 0.5, 1.0, 48000)));
    size_t frames = 0;
    std::string failure;
    const std::vector<float> speech = speechOf(path, frames, failure);
    ASSERT_EQ(frames, 50u);
    // Folded back to 3 kHz it would be as loud as it was; the filter takes it away.
    EXPECT_LT(rmsOf(speech, 400, 7600), 0.5 / std::sqrt(2.0) / 1000) << "not 60 dB down";
}

TEST(SpeechReader, KeepsItsSamplesWithinFullScale)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/loud.wav";
    std::vector<float> loud(1600, 3.0f);
    for (size_t i = 0; i < loud.size(); i += 2)
        loud[i] = -3.0f;
    ASSERT_TRUE(writeFloatWav(path, 16000, loud));
    size_t frames = 0;
    std::string failure;
    const std::vector<float> speech = speechOf(path, frames, failure);
    EXPECT_EQ(frames, 5u);
    for (size_t i = 0; i < speech.size(); ++i)
        ASSERT_TRUE(speech[i] >= -1.0f && speech[i] <= 1.0f) << "sample " << i << ": " << speech[i];
}

TEST(SpeechReader, GivesNoFrameOfAFileWithoutSamples)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/none.wav";
    ASSERT_TRUE(writeAudioFile(path, {"WAV", WAV_INT16, 44100, 2}, {}));
    size_t frames = 1;
    std::string failure;
    speechOf(path, frames, failure);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(failure, "");
}

} // namespace

} // namespace dstar

namespace dstar {

namespace {

TEST(SpeechReader, TakesASpokenTextTo8kHzAsItTakesAFile)
{
    std::string reason;
    std::unique_ptr<SpeechSynthesis> counted = SpeechSynthesis::open("net tonight at eight", "en", reason);
    if (!counted)
        GTEST_SKIP() << reason; // a build without speech engines
    std::vector<float> native(4096);
    size_t nativeCount = 0;
    for (size_t got = 0; (got = counted->read(native.data(), native.size())) > 0;)
        nativeCount += got;
    const double seconds = double(nativeCount) / counted->sampleRate();

    SpeechReader reader(SpeechSynthesis::open("net tonight at eight", "en", reason));
    std::vector<float> samples;
    float frame[VOICE_FRAME_SAMPLES];
    while (reader.nextFrame(frame))
        samples.insert(samples.end(), frame, frame + VOICE_FRAME_SAMPLES);
    EXPECT_FALSE(reader.failed(reason)) << reason;
    // The same speech, at 8 kHz: as long, to the last frame filled out, and heard.
    EXPECT_NEAR(double(samples.size()) / VOICE_SAMPLE_RATE, seconds, 0.021);
    EXPECT_GT(rmsOf(samples, 0, samples.size()), 0.01);
}

} // namespace

} // namespace dstar
