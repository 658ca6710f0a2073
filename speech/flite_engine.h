// flite with its English voice cmu_us_rms linked in: Debian's, or on Windows a
// static build of Debian's source. Absent from a build without speech engines
// (speech_engine_unavailable.cpp refuses in its place).
#ifndef SPEECH_FLITE_ENGINE_H
#define SPEECH_FLITE_ENGINE_H

#include <memory>
#include <string>

#include "speech/speech_engine.h"

namespace dstar {

// flite speaking language's voice; null with reason where it has no such voice.
std::unique_ptr<SpeechEngine> openFliteEngine(const SpokenLanguage& language, std::string& reason);

} // namespace dstar

#endif
