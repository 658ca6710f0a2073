// The decoder, the encoder and the synthesis allocate nothing frame by frame.
// This program alone replaces the global operator new, to count what is
// allocated while a test's loop runs; the allocation itself is handed on
// (testing/next_allocation), so that a sanitizer's or memcheck's checks of it
// stand.
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <vector>

#include "testing/next_allocation.h"

#include "testing/voice_test_frames.h"
#include "voice/pi.h"
#include "voice/voice_decoder.h"
#include "voice/voice_encoder.h"
#include "voice/voice_synthesis.h"

namespace {

bool counting = false;
size_t allocations = 0;

// The allocations that `work` makes.
template <typename Work>
size_t allocationsOf(Work work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

constexpr size_t FRAMES = 1000;

} // namespace

// The nothrow forms of the C++ library call these, and are counted through them.
void* operator new(std::size_t size)
{
    allocations += counting;
    return dstar::nextNew(size);
}
void* operator new[](std::size_t size)
{
    allocations += counting;
    return dstar::nextNewArray(size);
}
void operator delete(void* memory) noexcept
{
    dstar::nextDelete(memory);
}
void operator delete[](void* memory) noexcept
{
    dstar::nextDeleteArray(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    dstar::nextDelete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    dstar::nextDeleteArray(memory);
}

namespace dstar {

TEST(NoAllocation, TheCountingSeesAnAllocation)
{
    // The count itself works: a vector's storage, and its growth, are counted.
    EXPECT_EQ(allocationsOf([] {
                  std::vector<int> values(3);
                  values.push_back(1);
              }),
              2u);
}

TEST(NoAllocation, TheDecoderAllocatesNothingFrameByFrame)
{
    // Speech, errors, tone frames, repeats and a mute, over and over.
    const std::vector<VoiceFrameBytes> frames = goldenFrames();
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    decoder.decode(frames[0].data(), &decoded);
    const size_t count = allocationsOf([&] {
        for (size_t i = 0; i < FRAMES; ++i)
            decoder.decode(frames[i % frames.size()].data(), &decoded);
    });
    EXPECT_EQ(count, 0u);
}

TEST(NoAllocation, TheSynthesisAllocatesNothingFrameByFrame)
{
    std::vector<VoiceParameters> parameters;
    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    for (const VoiceFrameBytes& frame : goldenFrames()) {
        decoder.decode(frame.data(), &decoded);
        parameters.push_back(decoded.parameters);
    }
    VoiceSynthesis synthesis;
    float samples[VOICE_FRAME_SAMPLES];
    synthesis.synthesize(parameters[0], samples);
    const size_t count = allocationsOf([&] {
        for (size_t i = 0; i < FRAMES; ++i)
            synthesis.synthesize(parameters[i % parameters.size()], samples);
    });
    EXPECT_EQ(count, 0u);
}

TEST(NoAllocation, TheEncoderAllocatesNothingFrameByFrame)
{
    // A vowel whose pitch glides, loud and quiet, then noise, then silence.
    std::vector<float> input(FRAMES * VOICE_FRAME_SAMPLES);
    double phase = 0;
    uint32_t random = 0x2545F491u;
    for (size_t n = 0; n < input.size(); ++n) {
        const double t = double(n) / VOICE_SAMPLE_RATE;
        const size_t frame = n / VOICE_FRAME_SAMPLES;
        phase += 2 * PI * (120 + 60 * std::sin(t)) / VOICE_SAMPLE_RATE;
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const float noise = float(random) / 4294967296.0f - 0.5f;
        const float level = frame % 200 < 100 ? 0.3f : 0.01f;
        input[n] = frame % 250 > 230 ? 0.0f
            : frame % 250 > 200      ? noise * 0.2f
                                     : level * float(std::sin(phase) + 0.5 * std::sin(3 * phase));
    }
    VoiceEncoder encoder;
    uint8_t frame[AMBE_FRAME_BYTES];
    encoder.encode(input.data(), frame);
    const size_t count = allocationsOf([&] {
        for (size_t i = 0; i < FRAMES; ++i)
            encoder.encode(&input[i * VOICE_FRAME_SAMPLES], frame);
    });
    EXPECT_EQ(count, 0u);
}

} // namespace dstar
