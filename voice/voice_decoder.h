#ifndef VOICE_VOICE_DECODER_H
#define VOICE_VOICE_DECODER_H

// Turns a stream of D-STAR voice frames (AMBE 3600x2400, 9 bytes every 20 ms)
// into 8 kHz speech. One decoder follows one stream: each frame is rebuilt
// from its bits and the state left by the frames before it, so frames must be
// given in the order they were sent, and a new stream needs a new decoder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "voice/ambe_codec.h"
#include "voice/voice_parameters.h"

namespace dstar {

// What a decoder made of a frame: speech from its own bits, the last good
// parameters again (its bits could not be trusted), silence after too many
// such frames, an erasure or a tone frame. This codec's frames mark no
// erasure: a decoder gives none.
enum class VoiceFrameKind { Speech, Repeat, Mute, Erasure, Tone };

// "speech", "repeat", "mute", "erasure" or "tone".
const char* voiceFrameKindName(VoiceFrameKind kind);

struct DecodedVoiceFrame {
    VoiceFrameKind kind = VoiceFrameKind::Mute;
    int correctedBits = 0;      // bit errors corrected in this frame's words
    bool uncorrectable = false; // the frame's bits were not trusted
    VoiceParameters parameters; // those the samples were made from; at rest when muted
    std::array<int16_t, VOICE_FRAME_SAMPLES> samples{};
};

// Frames in a row whose bits cannot be trusted that repeat the last good
// parameters; the next is muted.
constexpr int VOICE_REPEATS_BEFORE_MUTE = 3;

struct VoiceDecoderState; // the decoder's own state; defined with it

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // Decodes the next frame of the stream: `frame` is the 9 voice bytes of a
    // voice packet, in the order D-STAR sends them. Never fails: a damaged frame
    // is corrected, repeated or muted, as a radio would.
    void decode(const uint8_t* frame, DecodedVoiceFrame* out);

private:
    std::unique_ptr<VoiceDecoderState> state_;
};

} // namespace dstar

#endif
