// A stand-in decoder: every frame is speech of no parameters and silence.
#include "voice/voice_decoder.h"

namespace dstar {

// Completes the type that the header only declares; it is empty because no state passes between
// frames here.
class VoiceSynthesis { };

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
        break;
    }
    return "tone";
}

VoiceDecoder::VoiceDecoder() : state_(new VoiceSynthesis)
{
}

// Defined after VoiceSynthesis because unique_ptr can delete only a complete type.
VoiceDecoder::~VoiceDecoder() = default;

void VoiceDecoder::decode(const uint8_t* frame, DecodedVoiceFrame* out)
{
    (void)frame;
    // Each field is written, so a result object used for an earlier frame keeps nothing of it.
    out->kind = VoiceFrameKind::Speech;
    out->correctedBits = 0;
    out->uncorrectable = false;
    out->parameters.f0Hz = 0;
    out->parameters.harmonics = 0;
    out->parameters.voiced.clear();
    out->parameters.amplitudes.clear();
    out->parameters.gain = 0;
    out->samples.fill(0);
}

} // namespace dstar
