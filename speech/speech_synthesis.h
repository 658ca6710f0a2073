// A text spoken a piece at a time (text_pieces), pulled as samples at the voice's
// own rate: the audio of one piece at most is held, so a text of minutes of speech
// holds no more memory than a sentence. Made on one thread, then read by any one
// thread at a time. It is a sample source (audio/sample_source.h).
#ifndef SPEECH_SPEECH_SYNTHESIS_H
#define SPEECH_SPEECH_SYNTHESIS_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "audio/held_samples.h"
#include "speech/speech_engine.h"

namespace dstar {

class SpeechSynthesis {
public:
    // TEXT (UTF-8) in the language of code, checked, normalised and its engine
    // opened; null with reason where the text or the language is refused.
    static std::unique_ptr<SpeechSynthesis> open(const std::string& text, const std::string& code,
                                                 std::string& reason);
    // A prepared text (prepareSpokenText) through engine.
    SpeechSynthesis(std::unique_ptr<SpeechEngine> engine, std::string spoken);
    SpeechSynthesis(const SpeechSynthesis&) = delete;
    SpeechSynthesis& operator=(const SpeechSynthesis&) = delete;

    int sampleRate() const;
    // Up to count samples into samples, full scale at -1.0 and 1.0 as the engine
    // made them; fewer only at the end of the speech, where the engine failed, or
    // after LONGEST_SPOKEN_SECONDS of speech with more to say (failed then says
    // so): its length is known only as it is spoken.
    size_t read(float* samples, size_t count);
    // After read has given fewer than asked: true, with reason, when the engine
    // failed before the end.
    bool failed(std::string& reason) const;
    // The most samples held at once so far: of the longest piece.
    size_t largestHeld() const { return mostHeld; }

private:
    bool speakNextPiece();

    std::unique_ptr<SpeechEngine> engine;
    std::string spoken;
    size_t nextPiece = 0; // where the next piece starts in spoken
    HeldSamples held;     // of the piece being read
    size_t mostHeld = 0;
    size_t givenInAll = 0; // samples read
    std::string failure;
};

} // namespace dstar

#endif
