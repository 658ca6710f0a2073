#include "voice/voice_decoder.h"

#include <cmath>

#include "voice/ambe_frame.h"
#include "voice/enhance_spectrum.h"
#include "voice/voice_synthesis.h"

namespace dstar {

namespace {

// Frames whose error correction flipped back more data bits than this, in C0
// and C1 together, are not trusted.
constexpr int TRUSTED_DATA_ERRORS = 3;

void toSamples(const float* values, int16_t* samples)
{
    for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n) {
        const float scaled = std::nearbyint(values[n] * OUTPUT_GAIN);
        samples[n] = static_cast<int16_t>(scaled > 32767.0f        ? 32767.0f
                                              : scaled < -32768.0f ? -32768.0f
                                                                   : scaled);
    }
}

} // namespace

struct VoiceDecoderState {
    SpectralMemory memory = restingMemory();
    VoiceParameters lastGood = restingParameters();
    int untrustedInRow = 0;
    VoiceSynthesis synthesis;
    VoiceParameters enhanced; // the frame being spoken, its spectrum enhanced

    void rest()
    {
        memory = restingMemory();
        lastGood = restingParameters();
        untrustedInRow = 0;
        synthesis.reset();
    }

    void speak(const VoiceParameters& parameters, int16_t* samples)
    {
        enhanced = parameters;
        enhanceSpectrum(parameters.f0Hz, parameters.harmonics, parameters.amplitudes, &enhanced.amplitudes);
        float values[VOICE_FRAME_SAMPLES];
        synthesis.synthesize(enhanced, values);
        toSamples(values, samples);
    }
};

const char* voiceFrameKindName(VoiceFrameKind kind)
{
    switch (kind) {
    case VoiceFrameKind::Speech:
        return "speech";
    case VoiceFrameKind::Repeat:
        return "repeat";
    case VoiceFrameKind::Mute:
        return "mute";
    case VoiceFrameKind::Erasure:
        return "erasure";
    case VoiceFrameKind::Tone:
        return "tone";
    }
    return "speech";
}

VoiceDecoder::VoiceDecoder() : state_(new VoiceDecoderState)
{
}

VoiceDecoder::~VoiceDecoder() = default;

void VoiceDecoder::decode(const uint8_t* frame, DecodedVoiceFrame* out)
{
    VoiceDecoderState& state = *state_;
    const AmbeFrameBits bits = decodeAmbeFrame(frame);
    const AmbeIndices indices = indicesOf(bits.parameterBits);
    out->correctedBits = bits.correctedBits;
    out->uncorrectable = bits.correctedDataBits > TRUSTED_DATA_ERRORS;
    out->samples.fill(0);

    if (isToneFrame(indices)) {
        // No tone is sounded: a tone frame silences the stream and starts it afresh.
        out->kind = VoiceFrameKind::Tone;
        state.rest();
        out->parameters = state.lastGood;
        return;
    }
    if (out->uncorrectable) {
        if (++state.untrustedInRow > VOICE_REPEATS_BEFORE_MUTE) {
            out->kind = VoiceFrameKind::Mute;
            state.rest();
            out->parameters = state.lastGood;
            return;
        }
        out->kind = VoiceFrameKind::Repeat;
        out->parameters = state.lastGood;
        state.speak(out->parameters, out->samples.data());
        return;
    }
    state.untrustedInRow = 0;
    out->kind = VoiceFrameKind::Speech;
    rebuildParameters(indices, state.memory, &out->parameters, &state.memory);
    state.lastGood = out->parameters;
    state.speak(out->parameters, out->samples.data());
}

} // namespace dstar
