/*
 * Sends a language to the opener of its engine kind: FLITE returns inside the switch, while
 * ESPEAK_NG leaves it for the return at the end.
 */
#include "speech/speech_engine.h"

#include <utility>

#include "speech/espeak_engine.h"
#include "speech/flite_engine.h"

namespace dstar {

std::unique_ptr<SpeechEngine> SpeechEngine::open(const SpokenLanguage& language, std::string& reason)
{
    switch (language.engine) {
    case SpeechEngineKind::FLITE:
        return openFliteEngine(language, reason);
    case SpeechEngineKind::ESPEAK_NG:
        break;
    }
    return openEspeakEngine(language, reason);
}

SpeechEngine::SpeechEngine(int sampleRate, Speak speak) : rate(sampleRate), speakPiece(std::move(speak))
{
}

} // namespace dstar
