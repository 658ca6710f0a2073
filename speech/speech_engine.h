// A speech engine with one voice, whichever engine it is: it speaks a piece of text
// at a time into samples at its own rate. flite_engine and espeak_engine make one;
// open picks the language's. Opened on one thread, then used by any one thread at
// a time; one engine of each kind in a process at once.
#ifndef SPEECH_SPEECH_ENGINE_H
#define SPEECH_SPEECH_ENGINE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "speech/spoken_language.h"

namespace dstar {

class SpeechEngine {
public:
    // Appends the speech of piece (UTF-8) to samples, full scale at -1.0 and 1.0;
    // false with reason when the engine fails.
    using Speak =
        std::function<bool(const std::string& piece, std::vector<float>& samples, std::string& reason)>;

    // The engine and voice of language; null with reason where this build has no
    // such engine or the engine cannot speak the language.
    static std::unique_ptr<SpeechEngine> open(const SpokenLanguage& language, std::string& reason);
    SpeechEngine(int sampleRate, Speak speak);
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    int sampleRate() const { return rate; }
    bool speak(const std::string& piece, std::vector<float>& samples, std::string& reason)
    {
        return speakPiece(piece, samples, reason);
    }

private:
    int rate;
    Speak speakPiece;
};

} // namespace dstar

#endif
