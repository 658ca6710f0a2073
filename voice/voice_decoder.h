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
#include "voice/ambe_frame.h"
#include "voice/voice_parameters.h"

namespace dstar {

// What a decoder made of a frame: speech from its own bits, the last frame
// again (the frame was lost), silence (after too many lost frames in a row,
// or while bit errors keep coming), an erasure or a tone. This codec's frames
// mark no erasure: a decoder gives none.
enum class VoiceFrameKind { Speech, Repeat, Mute, Erasure, Tone };

// "speech", "repeat", "mute", "erasure" or "tone".
const char* voiceFrameKindName(VoiceFrameKind kind);

struct DecodedVoiceFrame {
    VoiceFrameKind kind = VoiceFrameKind::Mute;
    int correctedBits = 0;      // bit errors corrected in C0 and C1, parity bit included
    bool uncorrectable = false; // C0 held four errors: the frame is lost
    VoiceParameters parameters; // those the samples were made from; silent when muted
    // A tone frame's tone (kind Tone, or Repeat of one); its index is 0 when
    // no tone sounds.
    AmbeTone tone;
    std::array<int16_t, VOICE_FRAME_SAMPLES> samples{};
};

// Lost frames in a row that repeat the last frame; the next fades out and
// those after it are silent, until a frame that is not lost.
constexpr int VOICE_REPEATS_BEFORE_MUTE = 3;

// The error level of a stream, which mutes it under sustained bit errors:
// each frame it becomes VOICE_ERROR_MEMORY times itself plus the frame's
// corrected bits, and the stream is muted while it is above
// VOICE_ERROR_MUTE_LEVEL. Three corrected bits a frame never mute.
constexpr double VOICE_ERROR_MEMORY = 0.99;
constexpr double VOICE_ERROR_MUTE_LEVEL = 342;

struct VoiceDecoderState; // the decoder's own state; defined with it

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // Decodes the next frame of the stream: `frame` is the 9 voice bytes of a
    // voice packet, in the order D-STAR sends them. Never fails: a damaged frame
    // is corrected, repeated or muted, as DVSI's AMBE-3000 in a radio does.
    void decode(const uint8_t* frame, DecodedVoiceFrame* out);

private:
    std::unique_ptr<VoiceDecoderState> state_;
};

} // namespace dstar

#endif
