#include "daplow/audio_encoding.h"

#include <gtest/gtest.h>

#include "testing/audio_files.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"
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
// frames with silence.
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
        std::vector<SampleSource> files;
        for (const std::string& path : paths)
            files.push_back(audioOf(path));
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

TEST(AudioEncoding, StopsWhereItIsWhenItsFramesAreNoLongerWanted)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/long.wav";
    ASSERT_TRUE(writeAudioFile(path, {"WAV", WAV_INT16, 48000, 2}, toneOf(440, 0.5, 30.0, 48000)));
    std::vector<SampleSource> files;
    files.push_back(audioOf(path));
    AudioEncoding encoding(std::move(files), 3);
    encoding.start();
    uint8_t voice[AMBE_FRAME_BYTES];
    EXPECT_TRUE(encoding.next(voice));
    // Destroyed here, with the encoder waiting for room: the test would hang if
    // it did not stop.
}

} // namespace

} // namespace dstar
