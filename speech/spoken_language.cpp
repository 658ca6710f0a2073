/*
 * Looks a language code up in one constant table and, when it is absent, builds the refusal from
 * the same table, so that the message lists just what the lookup accepts.
 */
#include "speech/spoken_language.h"

#include <iterator>

#include "speech/text_normalisation.h"

namespace dstar {

namespace {

// A new row reaches both the lookup and the list of known codes. The comparison is exact, so "EN"
// is not found, and the first row with a matching code wins.
const SpokenLanguage LANGUAGES[] = {
    {"en", SpeechEngineKind::FLITE, "cmu_us_rms", "point", &ENGLISH_RULES},
    {"de", SpeechEngineKind::ESPEAK_NG, "de", "Komma", &RULES_OF_THE_ENGINE},
    {"fr", SpeechEngineKind::ESPEAK_NG, "fr", "virgule", &RULES_OF_THE_ENGINE},
    {"nl", SpeechEngineKind::ESPEAK_NG, "nl", "komma", &RULES_OF_THE_ENGINE},
    {"it", SpeechEngineKind::ESPEAK_NG, "it", "virgola", &RULES_OF_THE_ENGINE},
    {"es", SpeechEngineKind::ESPEAK_NG, "es", "coma", &RULES_OF_THE_ENGINE},
    {"ja", SpeechEngineKind::ESPEAK_NG, "ja", "てん", &RULES_OF_THE_ENGINE},
};

} // namespace

const SpokenLanguage* findLanguage(const std::string& code, std::string& reason)
{
    for (const SpokenLanguage& language : LANGUAGES)
        if (code == language.code)
            return &language;
    reason = "unknown language \"" + code + "\": the known ones are " + knownLanguages();
    return nullptr;
}

std::string knownLanguages()
{
    std::string list;
    for (const SpokenLanguage& language : LANGUAGES) {
        if (!list.empty())
            list += ", ";
        list += language.code;
    }
    return list;
}

} // namespace dstar
