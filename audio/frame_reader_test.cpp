#include "audio/frame_reader.h"

#include <cmath>
#include <gtest/gtest.h>

#include "testing/audio_files.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The frames of D-STAR's voice encoder.
constexpr int FRAME_RATE = 8000;
constexpr size_t FRAME_LENGTH = 160;

// Every sample that a reader of the file gives, 20 ms at a time.
std::vector<float> speechOf(const std::string& path, size_t& frames, std::string& failure)
{
    AudioBytes bytes;
    EXPECT_TRUE(audioBytesOf(path, bytes));
    std::unique_ptr<AudioFile> audio(new AudioFile);
    EXPECT_TRUE(audio->open(std::move(bytes), failure)) << failure;
    FrameReader reader(SampleSource(std::move(audio)), FRAME_RATE, FRAME_LENGTH);
    std::vector<float> samples;
    float frame[FRAME_LENGTH];
    frames = 0;
    while (reader.nextFrame(frame)) {
        samples.insert(samples.end(), frame, frame + FRAME_LENGTH);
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
TEST(FrameReader, ResamplesEveryRateTo8kHzKeepingPitchAndLevel)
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

TEST(FrameReader, LeavesOutWhatLiesAbove4kHz)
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

// The encoder keeps its samples within full scale, the one place that does for
// every source: a loud file comes through as loud as its resampling makes it.
TEST(FrameReader, LeavesSamplesBeyondFullScaleToTheEncoder)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/loud.wav";
    std::vector<float> loud(1600, 3.0f);
    for (size_t i = 0; i < loud.size(); i += 2)
        loud[i] = -3.0f;
    ASSERT_TRUE(writeFloatWav(path, 8000, loud));
    size_t frames = 0;
    std::string failure;
    const std::vector<float> speech = speechOf(path, frames, failure);
    ASSERT_EQ(frames, 10u);
    for (size_t i = 0; i < loud.size(); ++i)
        ASSERT_EQ(speech[i], loud[i]) << "sample " << i;
}

// An audio file without samples is refused when it is opened (AudioFile); a source
// that gives none still gives no frame.
TEST(FrameReader, GivesNoFrameOfASourceWithoutSamples)
{
    FrameReader reader(
        SampleSource(
            44100, [](float*, size_t) { return size_t(0); }, [](std::string&) { return false; }),
        FRAME_RATE, FRAME_LENGTH);
    float frame[FRAME_LENGTH];
    EXPECT_FALSE(reader.nextFrame(frame));
    std::string failure;
    EXPECT_FALSE(reader.failed(failure)) << failure;
}

} // namespace

} // namespace dstar
