// The languages that daplow can speak, by the code of -language: English through
// flite, the others through espeak-ng. A code not in the table is refused with the
// list of those that are.
#ifndef SPEECH_SPOKEN_LANGUAGE_H
#define SPEECH_SPOKEN_LANGUAGE_H

#include <string>

namespace dstar {

struct NormalisationRules; // text_normalisation.h

enum class SpeechEngineKind { FLITE, ESPEAK_NG };

struct SpokenLanguage {
    const char* code; // as -language takes it: "en", "de"
    SpeechEngineKind engine;
    const char* voice;               // the engine's voice: flite's, or espeak-ng's name
    const char* decimalPoint;        // the word read between the parts of 439.975
    const NormalisationRules* rules; // what its text writes out in words, and how
};

constexpr const char* DEFAULT_LANGUAGE = "en";

// The language of code, or null with reason ("unknown language \"xx\": the known
// ones are en, de, ...").
const SpokenLanguage* findLanguage(const std::string& code, std::string& reason);
// The known codes, in the table's order, separated by ", ".
std::string knownLanguages();

} // namespace dstar

#endif
