#ifndef VOICE_VOICE_ENCODER_H
#define VOICE_VOICE_ENCODER_H

// Turns 8 kHz speech into D-STAR voice frames (AMBE 3600x2400, 9 bytes every
// 20 ms) that any D-STAR decoder rebuilds as speech. One encoder follows one
// stream: it predicts each frame from the previous one as the decoder will, so
// the frames it returns must be sent in order, and a new stream needs a new one.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "voice/ambe_codec.h"

namespace dstar {

class VoiceAnalysis; // the encoder's own state; defined with it

class VoiceEncoder {
public:
    VoiceEncoder();
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    // Encodes the next 20 ms of speech: VOICE_FRAME_SAMPLES samples at
    // VOICE_SAMPLE_RATE, full scale at -1.0 and 1.0, into the AMBE_FRAME_BYTES
    // of a voice packet, in the order D-STAR sends them. Never fails; silence
    // gives a silent speech frame (a pitch index of 0 to 123, as every frame
    // it sends). Allocates nothing.
    void encode(const float* samples, uint8_t* frame);

    // How many frames the encoder's output lags its input: the sound of the
    // last samples given comes out once this many frames of silence follow
    // them (the end of a stream's speech).
    static const size_t LAG_FRAMES;

private:
    std::unique_ptr<VoiceAnalysis> state_;
};

} // namespace dstar

#endif
