// The engine of a build without flite and espeak-ng: every language is refused,
// saying why.

#include "speech/speech_engine.h"

namespace dstar {

class EngineVoice { };

SpeechEngine::SpeechEngine(std::unique_ptr<EngineVoice> engineVoice) : voice(std::move(engineVoice))
{
}

SpeechEngine::~SpeechEngine() = default;

std::unique_ptr<SpeechEngine> SpeechEngine::open(const SpokenLanguage&, std::string& reason)
{
    reason = SPEECH_UNAVAILABLE_REASON;
    return nullptr;
}

int SpeechEngine::sampleRate() const
{
    return 0;
}

bool SpeechEngine::speak(const std::string&, std::vector<float>&, std::string& reason)
{
    reason = SPEECH_UNAVAILABLE_REASON;
    return false;
}

} // namespace dstar
