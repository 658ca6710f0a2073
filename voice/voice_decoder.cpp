#include "voice/voice_decoder.h"

#include <cmath>

#include "voice/ambe_frame.h"
#include "voice/enhance_spectrum.h"
#include "voice/voice_synthesis.h"

namespace dstar {

namespace {

// Limits the value while it is still a float, because casting one beyond the range of int16_t is
// undefined: 5000 * 7 = 35000 becomes 32767.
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

// The parameters a tone frame shows: no harmonics, f0 the tone's.
VoiceParameters toneParameters(const AmbeTone& tone)
{
    VoiceParameters parameters;
    parameters.f0Hz = toneHz(tone.index);
    return parameters;
}

VoiceTone soundOf(const AmbeTone& tone)
{
    VoiceTone sound;
    if (tone.index == 0)
        return sound;
    sound.hz = toneHz(tone.index);
    sound.amplitude = 32767.0 / OUTPUT_GAIN * std::pow(10.0, toneLevelDb(tone.volume) / 20);
    return sound;
}

struct VoiceDecoderState {
    SpectralMemory memory = restingMemory();    // kept through lost and muted frames
    VoiceParameters last = restingParameters(); // the last speech played
    AmbeTone lastTone;                          // the last frame's tone, if it was one
    int lostInRow = 0;
    double errorLevel = 0;
    VoiceSynthesis synthesis;
    VoiceParameters enhanced; // the frame being spoken, its spectrum enhanced

    void speak(const VoiceParameters& parameters, const AmbeTone& tone, int16_t* samples)
    {
        enhanced = parameters;
        enhanceSpectrum(parameters.f0Hz, parameters.harmonics, parameters.amplitudes, &enhanced.amplitudes);
        float values[VOICE_FRAME_SAMPLES];
        synthesis.synthesize(enhanced, values, soundOf(tone));
        toSamples(values, samples);
    }

    // Speech, or with a tone the tone, over the speech of `parameters`
    // (which a tone's fade in lets run on).
    void play(VoiceFrameKind kind, const VoiceParameters& parameters, const AmbeTone& tone,
              DecodedVoiceFrame* out)
    {
        out->kind = kind;
        out->parameters = tone.index != 0 ? toneParameters(tone) : parameters;
        out->tone = tone;
        last = parameters;
        lastTone = tone;
        speak(parameters, tone, out->samples.data());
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

    const AmbeTone tone = isToneFrame(indices) ? toneOf(bits.parameterBits) : AmbeTone();
    const bool playableTone = isToneFrame(indices) && isPlayableTone(tone.index);

    // A lost frame (a tone frame without a tone it can play among them)
    // repeats the last one three times, then fades it out; the prediction's
    // memory stays as the last frame left it.
    if (bits.c0Suspect || isLostFrame(indices) || (isToneFrame(indices) && !playableTone)) {
        if (++state.lostInRow > VOICE_REPEATS_BEFORE_MUTE)
            state.play(VoiceFrameKind::Mute, silenced(state.last), AmbeTone(), out);
        else
            state.play(VoiceFrameKind::Repeat, state.last, state.lastTone, out);
        return;
    }
    state.lostInRow = 0;
    const bool muted = state.errorLevel > VOICE_ERROR_MUTE_LEVEL;
    if (playableTone) {
        // The speech runs on under the tone's fade in; the prediction's memory
        // stays as the last speech left it.
        if (muted)
            state.play(VoiceFrameKind::Mute, silenced(state.last), AmbeTone(), out);
        else
            state.play(VoiceFrameKind::Tone, state.last, tone, out);
        return;
    }
    VoiceParameters parameters;
    rebuildParameters(indices, state.memory, &parameters, &state.memory);
    if (muted)
        state.play(VoiceFrameKind::Mute, silenced(parameters), AmbeTone(), out);
    else
        state.play(VoiceFrameKind::Speech, parameters, AmbeTone(), out);
}

} // namespace dstar
