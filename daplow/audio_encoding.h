#ifndef DAPLOW_AUDIO_ENCODING_H
#define DAPLOW_AUDIO_ENCODING_H

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample_source.h"
#include "voice/voice_decoder.h"

namespace dstar {

// How many frames ahead a spoken text is encoded: 5 s, which covers the speaking of
// a piece of text (some 12 s of speech) on a small board too.
constexpr size_t SPOKEN_AHEAD = 250;
// How many frames ahead audio files alone are encoded.
constexpr size_t AUDIO_AHEAD = 10;

// A sample source of the stream, and whether the next one follows it straight, as
// one piece of speech: where something else follows (a recording, the stream's
// end), the encoder's lag is brought out after it (VoiceEncoder::LAG_FRAMES frames
// of silence), so that its last sound is sent whole.
struct AudioInput {
    SampleSource samples;
    bool audioFollows = false;
};

// Encodes the sample sources of a stream (a text spoken, audio files) into voice
// frames on a thread of its own, a few frames ahead of the one who takes them, so
// that a frame due is never waiting for the encoder: the sources in their order
// through one encoder, at most `ahead` frames made and not yet taken. Frames are
// taken by one thread.
class FrameReader;
class VoiceEncoder;

class AudioEncoding {
public:
    // An engine speaks a piece of text at a time: where a source is a text spoken,
    // `ahead` must cover the time it takes to speak one (SPOKEN_AHEAD).
    explicit AudioEncoding(std::vector<AudioInput> inputs, size_t ahead = AUDIO_AHEAD);
    // Stops the encoder where it is.
    ~AudioEncoding();
    AudioEncoding(const AudioEncoding&) = delete;
    AudioEncoding& operator=(const AudioEncoding&) = delete;

    // Starts the encoder and waits until `ahead` frames are ready, or every file
    // has been encoded. Called once, first.
    void start();
    // The next frame of the source being taken, its AMBE_FRAME_BYTES into voice
    // (after the last of a piece of speech, those that bring out the encoder's lag);
    // false at that source's end, and the next call takes the next source's frames.
    bool next(uint8_t* voice);
    // After next has given false: true, with reason, when that source could not be
    // read to its end.
    bool failed(std::string& reason) const;

private:
    struct Item {
        bool fileEnd = false;
        std::array<uint8_t, AMBE_FRAME_BYTES> voice{};
        std::string failure; // at a source's end: why it could not be read to it
    };
    void encodeAll();
    // Encodes one source to its end; false when the encoder is to stop.
    bool encodeOne(FrameReader& reader, VoiceEncoder& voiceEncoder, bool audioFollows);
    // False when the encoder is to stop.
    bool put(Item item);

    std::vector<AudioInput> inputs;
    size_t ahead;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> ready;
    bool stopping = false;
    bool finished = false; // every source encoded
    std::string lastFailure;
    std::thread encoder;
};

} // namespace dstar

#endif
