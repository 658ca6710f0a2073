// Turns a stream of D-STAR voice frames (AMBE 3600x2400, 9 bytes every 20 ms)
// into 8 kHz speech. One decoder follows one stream: each frame is rebuilt
// from its bits and the state left by the frames before it, so frames must be
// given in the order they were sent, and a new stream needs a new decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dstar {

constexpr int VOICE_SAMPLE_RATE = 8000;
constexpr size_t VOICE_FRAME_SAMPLES = 160;
constexpr size_t AMBE_FRAME_BYTES = 9;

// What a decoder made of a frame: speech from its own bits, the last good
// parameters again (its bits could not be trusted), silence after too many
// such frames, an erasure or a tone frame.
enum class VoiceFrameKind { Speech, Repeat, Mute, Erasure, Tone };

// "speech", "repeat", "mute", "erasure" or "tone".
const char* voiceFrameKindName(VoiceFrameKind kind);

// The speech parameters that a frame's bits and the previous frame's state
// give, before any enhancement of the spectrum.
struct VoiceParameters {
    double f0Hz = 0;                // the fundamental
    int harmonics = 0;              // L: the number of harmonics below 4 kHz
    std::vector<bool> voiced;       // one a harmonic, [0] is the first
    std::vector<double> amplitudes; // M1 .. ML
    double gain = 0;                // the frame's log gain
};

struct DecodedVoiceFrame {
    VoiceFrameKind kind = VoiceFrameKind::Mute;
    int correctedBits = 0;      // bit errors corrected in this frame's words
    bool uncorrectable = false; // the frame's bits were not trusted
    VoiceParameters parameters;
    std::array<int16_t, VOICE_FRAME_SAMPLES> samples{};
};

class VoiceSynthesis; // the decoder's own state; defined with it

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
    std::unique_ptr<VoiceSynthesis> state_;
};

} // namespace dstar
