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

#include "daplow/audio_file.h"
#include "speech/speech_synthesis.h"
#include "voice/voice_decoder.h"

namespace dstar {

// How many frames ahead a spoken text is encoded: 5 s, which covers the speaking of
// a piece of text (some 12 s of speech) on a small board too.
constexpr size_t SPOKEN_AHEAD = 250;

// Encodes the audio files of a stream into voice frames on a thread of its own, a
// few frames ahead of the one who takes them, so that a frame due is never waiting
// for the encoder: the files in their order through one encoder, at most `ahead`
// frames made and not yet taken. Frames are taken by one thread.
class SpeechReader;
class VoiceEncoder;

class AudioEncoding {
public:
    explicit AudioEncoding(std::vector<std::unique_ptr<AudioFile>> files, size_t ahead = 10);
    // A text spoken first (-say), taken as a file of its own, then the files. An
    // engine speaks a piece of text at a time: `ahead` must cover the time it takes
    // to speak one (SPOKEN_AHEAD).
    AudioEncoding(std::unique_ptr<SpeechSynthesis> spoken, std::vector<std::unique_ptr<AudioFile>> files,
                  size_t ahead);
    // Stops the encoder where it is.
    ~AudioEncoding();
    AudioEncoding(const AudioEncoding&) = delete;
    AudioEncoding& operator=(const AudioEncoding&) = delete;

    // Starts the encoder and waits until `ahead` frames are ready, or every file
    // has been encoded. Called once, first.
    void start();
    // The next frame of the file being taken, its AMBE_FRAME_BYTES into voice;
    // false at that file's end, and the next call takes the next file's frames.
    bool next(uint8_t* voice);
    // After next has given false: true, with reason, when that file could not be
    // read to its end.
    bool failed(std::string& reason) const;

private:
    struct Item {
        bool fileEnd = false;
        std::array<uint8_t, AMBE_FRAME_BYTES> voice{};
        std::string failure; // at a file's end: why it could not be read to it
    };
    void encodeAll();
    // Encodes one source to its end; false when the encoder is to stop.
    bool encodeOne(SpeechReader& reader, VoiceEncoder& voiceEncoder);
    // False when the encoder is to stop.
    bool put(Item item);

    std::unique_ptr<SpeechSynthesis> spoken; // null without -say
    std::vector<std::unique_ptr<AudioFile>> files;
    size_t ahead;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> ready;
    bool stopping = false;
    bool finished = false; // every file encoded
    std::string lastFailure;
    std::thread encoder;
};

} // namespace dstar

#endif
