#include "daplow/audio_encoding.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "testing/audio_files.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"
#include "voice/voice_decoder.h"
#include "voice/voice_encoder.h"

namespace dstar {

namespace {

SampleSource audioOf(const std::string& path)
{
    AudioBytes bytes;
    EXPECT_TRUE(audioBytesOf(path, bytes)) << path;
    std::unique_ptr<AudioFile> audio(new AudioFile);
    std::string reason;
    EXPECT_TRUE(audio->open(std::move(bytes), reason)) << reason;
    return SampleSource(std::move(audio));
}

// The frames of 8 kHz samples through one encoder, each file filled out to whole
// frames with silence, the last followed by the frames of silence that bring out the
// encoder's lag.
std::vector<std::string> encoded(const std::vector<std::vector<int16_t>>& files)
{
    VoiceEncoder encoder;
    std::vector<std::string> frames;
    for (const std::vector<int16_t>& samples : files) {
        const std::vector<float> read = asRead(samples);
        for (size_t start = 0; start < read.size(); start += VOICE_FRAME_SAMPLES) {
            float frame[VOICE_FRAME_SAMPLES] = {};
            for (size_t i = start; i < read.size() && i < start + VOICE_FRAME_SAMPLES; ++i)
                frame[i - start] = read[i];
            uint8_t voice[AMBE_FRAME_BYTES];
            encoder.encode(frame, voice);
            frames.push_back(hexText(Bytes(voice, voice + AMBE_FRAME_BYTES)));
        }
        for (size_t i = 0; &samples == &files.back() && i < VoiceEncoder::LAG_FRAMES; ++i) {
            const float silence[VOICE_FRAME_SAMPLES] = {};
            uint8_t voice[AMBE_FRAME_BYTES];
            encoder.encode(silence, voice);
            frames.push_back(hexText(Bytes(voice, voice + AMBE_FRAME_BYTES)));
        }
        frames.push_back("end");
    }
    return frames;
}

TEST(AudioEncoding, GivesEachFilesFramesInOrderThroughOneEncoderHoweverFarAhead)
{
    ScratchFolder folder;
    const std::vector<std::vector<int16_t>> samples = {toneOf(440, 0.5, 0.1, 8000), noiseOf(0.05, 8000),
                                                       toneOf(200, 0.1, 0.03, 8000)};
    std::vector<std::string> paths;
    for (size_t i = 0; i < samples.size(); ++i) {
        paths.push_back(folder.path + "/" + std::to_string(i) + ".wav");
        ASSERT_TRUE(writeAudioFile(paths.back(), {"WAV", WAV_INT16, 8000, 1}, samples[i]));
    }
    const std::vector<std::string> expected = encoded(samples);
    for (size_t ahead : {1, 2, 3, 10, 100}) {
        std::vector<AudioInput> files;
        for (const std::string& path : paths)
            files.push_back({audioOf(path), &path != &paths.back()});
        AudioEncoding encoding(std::move(files), ahead);
        encoding.start();
        std::vector<std::string> frames;
        for (size_t file = 0; file < samples.size(); ++file) {
            uint8_t voice[AMBE_FRAME_BYTES];
            while (encoding.next(voice))
                frames.push_back(hexText(Bytes(voice, voice + AMBE_FRAME_BYTES)));
            frames.push_back("end");
            std::string reason;
            EXPECT_FALSE(encoding.failed(reason)) << reason;
        }
        EXPECT_EQ(frames, expected) << ahead << " ahead";
    }
}

// Half a second of silence, then a tone to the source's very end: decoded, the
// stream holds the whole tone, its last frames too, where audio ends the stream and
// where a recording follows; in the middle of a piece of speech nothing is added.
TEST(AudioEncoding, BringsOutTheEncodersLagAtTheEndOfAPieceOfSpeech)
{
    constexpr size_t SILENT_FRAMES = 25;
    constexpr size_t TONE_FRAMES = 15;
    std::vector<float> samples((SILENT_FRAMES + TONE_FRAMES) * VOICE_FRAME_SAMPLES, 0.0f);
    const std::vector<float> tone = asRead(toneOf(500, 0.5, TONE_FRAMES * 0.02, VOICE_SAMPLE_RATE));
    std::copy(tone.begin(), tone.end(), samples.end() - long(tone.size()));
    const auto sourceOf = [&samples] {
        auto given = std::make_shared<size_t>(0);
        return SampleSource(
            VOICE_SAMPLE_RATE,
            [&samples, given](float* out, size_t count) {
                const size_t taken = std::min(count, samples.size() - *given);
                std::copy(samples.begin() + long(*given), samples.begin() + long(*given + taken), out);
                *given += taken;
                return taken;
            },
            [](std::string&) { return false; });
    };
    std::vector<AudioInput> inputs;
    inputs.push_back({sourceOf(), true});  // audio follows: no lag brought out
    inputs.push_back({sourceOf(), false}); // the piece of speech ends
    AudioEncoding encoding(std::move(inputs));
    encoding.start();
    VoiceDecoder decoder;
    std::vector<double> levels[2]; // each frame's decoded RMS, of each input
    for (std::vector<double>& level : levels) {
        uint8_t voice[AMBE_FRAME_BYTES];
        while (encoding.next(voice)) {
            DecodedVoiceFrame decoded;
            decoder.decode(voice, &decoded);
            double sum = 0;
            for (int16_t sample : decoded.samples)
                sum += double(sample) * sample;
            level.push_back(std::sqrt(sum / VOICE_FRAME_SAMPLES));
        }
    }
    ASSERT_EQ(levels[0].size(), SILENT_FRAMES + TONE_FRAMES);
    ASSERT_EQ(levels[1].size(), SILENT_FRAMES + TONE_FRAMES + VoiceEncoder::LAG_FRAMES);
    std::vector<double> sorted(levels[1].begin(), levels[1].end());
    std::sort(sorted.begin(), sorted.end());
    const double loud = sorted[sorted.size() - TONE_FRAMES / 2] / 4; // a quarter of the tone's level
    size_t loudFrames = 0;
    for (double level : levels[1])
        loudFrames += level > loud ? 1 : 0;
    std::string shown;
    for (double level : levels[1])
        shown += std::to_string(int(level)) + " ";
    // The tone's 15 frames, the encoder's blend at its start and end taking at most one.
    EXPECT_GE(loudFrames, TONE_FRAMES - 1) << shown;
    EXPECT_LT(levels[1].back(), loud) << "the tone's end never came out whole: " << shown;
}

TEST(AudioEncoding, StopsWhereItIsWhenItsFramesAreNoLongerWanted)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/long.wav";
    ASSERT_TRUE(writeAudioFile(path, {"WAV", WAV_INT16, 48000, 2}, toneOf(440, 0.5, 30.0, 48000)));
    std::vector<AudioInput> files;
    files.push_back({audioOf(path), false});
    AudioEncoding encoding(std::move(files), 3);
    encoding.start();
    uint8_t voice[AMBE_FRAME_BYTES];
    EXPECT_TRUE(encoding.next(voice));
    // Destroyed here, with the encoder waiting for room: the test would hang if
    // it did not stop.
}

} // namespace

} // namespace dstar
