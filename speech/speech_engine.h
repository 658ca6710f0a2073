// One speech engine with one voice: flite's for English, espeak-ng's for the other
// languages. It speaks a piece of text at a time into samples at its own rate.
// Opened on one thread, then used by any one thread at a time; one engine of each
// kind in a process at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/spoken_language.h"

namespace dstar {

class EngineVoice; // the engine's own state; defined with it

class SpeechEngine {
public:
    // The engine and voice of language; null with reason where this build has no
    // such engine or the engine cannot speak the language.
    static std::unique_ptr<SpeechEngine> open(const SpokenLanguage& language, std::string& reason);
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    int sampleRate() const;
    // Appends the speech of piece (UTF-8) to samples, full scale at -1.0 and 1.0.
    // False with reason when the engine fails.
    bool speak(const std::string& piece, std::vector<float>& samples, std::string& reason);

private:
    explicit SpeechEngine(std::unique_ptr<EngineVoice> voice);
    std::unique_ptr<EngineVoice> voice;
};

} // namespace dstar
