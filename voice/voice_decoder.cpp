#include "voice/voice_decoder.h"

#include <cmath>

#include "voice/ambe_frame.h"
#include "voice/enhance_spectrum.h"
#include "voice/voice_synthesis.h"

namespace dstar {

namespace {

void toSamples(const float* values, int16_t* samples)
{
    for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n) {
        const float scaled = std::nearbyint(values[n] * OUTPUT_GAIN);
        samples[n] = static_cast<int16_t>(scaled > 32767.0f        ? 32767.0f
                                              : scaled < -32768.0f ? -32768.0f
                                                                   : scaled);
    }
}

// The parameters with every amplitude 0: what a muted frame is made from, so
// that the synthesis fades the last frame out.
VoiceParameters silenced(VoiceParameters parameters)
{
    parameters.amplitudes.fill(0);
    return parameters;
}

} // namespace

struct VoiceDecoderState {
    SpectralMemory memory = restingMemory();    // kept through lost and muted frames
    VoiceParameters last = restingParameters(); // the last frame played
    int lostInRow = 0;
    double errorLevel = 0;
    VoiceSynthesis synthesis;
    VoiceParameters enhanced; // the frame being spoken, its spectrum enhanced

    void speak(const VoiceParameters& parameters, int16_t* samples)
    {
        enhanced = parameters;
        enhanceSpectrum(parameters.f0Hz, parameters.harmonics, parameters.amplitudes, &enhanced.amplitudes);
        float values[VOICE_FRAME_SAMPLES];
        synthesis.synthesize(enhanced, values);
        toSamples(values, samples);
    }

    void play(VoiceFrameKind kind, const VoiceParameters& parameters, DecodedVoiceFrame* out)
    {
        out->kind = kind;
        out->parameters = parameters;
        last = parameters;
        speak(parameters, out->samples.data());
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
    out->uncorrectable = bits.c0Suspect;
    out->samples.fill(0);
    state.errorLevel = VOICE_ERROR_MEMORY * state.errorLevel + bits.correctedBits;

    // A lost frame repeats the last one three times, then fades it out; the
    // prediction's memory stays as the last frame left it.
    if (bits.c0Suspect || isLostFrame(indices) || isToneFrame(indices)) {
        if (++state.lostInRow > VOICE_REPEATS_BEFORE_MUTE)
            state.play(VoiceFrameKind::Mute, silenced(state.last), out);
        else
            state.play(VoiceFrameKind::Repeat, state.last, out);
        return;
    }
    state.lostInRow = 0;
    VoiceParameters parameters;
    rebuildParameters(indices, state.memory, &parameters, &state.memory);
    if (state.errorLevel > VOICE_ERROR_MUTE_LEVEL)
        state.play(VoiceFrameKind::Mute, silenced(parameters), out);
    else
        state.play(VoiceFrameKind::Speech, parameters, out);
}

} // namespace dstar
