/*
 * Holds the fixed table of languages and looks codes up in it. findLanguage builds its refusal
 * from knownLanguages, so a new row in the table shows up in the message as well.
 */
#include "speech/spoken_language.h"

#include <iterator>

namespace dstar {

namespace {

const SpokenLanguage LANGUAGES[] = {
    {"en", SpeechEngineKind::FLITE, "cmu_us_rms", "point"},
    {"de", SpeechEngineKind::ESPEAK_NG, "de", "Komma"},
    {"fr", SpeechEngineKind::ESPEAK_NG, "fr", "virgule"},
    {"nl", SpeechEngineKind::ESPEAK_NG, "nl", "komma"},
    {"it", SpeechEngineKind::ESPEAK_NG, "it", "virgola"},
    {"es", SpeechEngineKind::ESPEAK_NG, "es", "coma"},
    {"ja", SpeechEngineKind::ESPEAK_NG, "ja", "てん"},
};

} // namespace

// The match is exact, including case. The result points into the static table, so callers neither
// free it nor outlive it; reason is left alone on success.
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
