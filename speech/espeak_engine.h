// espeak-ng, for the languages other than English: Debian's with its data
// installed beside it, or on Windows a static build with its data beside the
// program (espeak_data). Absent from a build without speech engines
// (speech_engine_unavailable.cpp refuses in its place).
#ifndef SPEECH_ESPEAK_ENGINE_H
#define SPEECH_ESPEAK_ENGINE_H

#include <memory>
#include <string>

#include "speech/speech_engine.h"

namespace dstar {

// espeak-ng speaking language's voice; null with reason where its data is missing
// or it has no voice for the language.
std::unique_ptr<SpeechEngine> openEspeakEngine(const SpokenLanguage& language, std::string& reason);

} // namespace dstar

#endif
