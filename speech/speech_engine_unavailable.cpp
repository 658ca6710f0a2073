// The engines of a build without flite and espeak-ng: every language is refused,
// saying why.

#include "speech/espeak_engine.h"
#include "speech/flite_engine.h"

namespace dstar {

std::unique_ptr<SpeechEngine> openFliteEngine(const SpokenLanguage&, std::string& reason)
{
    reason = SPEECH_UNAVAILABLE_REASON;
    return nullptr;
}

std::unique_ptr<SpeechEngine> openEspeakEngine(const SpokenLanguage&, std::string& reason)
{
    reason = SPEECH_UNAVAILABLE_REASON;
    return nullptr;
}

} // namespace dstar
