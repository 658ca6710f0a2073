/*
 * Checks the language table through findLanguage: each known code must give its own row and
 * engine, and other codes a null with the full list of known ones. The expected lists are written
 * out here, so a language added to the table needs a change in the refusal text below.
 */
#include "speech/spoken_language.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

TEST(SpokenLanguage, FindsEachKnownLanguageWithItsEngine)
{
    struct Row {
        std::string code;
        SpeechEngineKind engine;
    };
    const std::vector<Row> rows = {
        {"en", SpeechEngineKind::FLITE},     {"de", SpeechEngineKind::ESPEAK_NG},
        {"fr", SpeechEngineKind::ESPEAK_NG}, {"nl", SpeechEngineKind::ESPEAK_NG},
        {"it", SpeechEngineKind::ESPEAK_NG}, {"es", SpeechEngineKind::ESPEAK_NG},
        {"ja", SpeechEngineKind::ESPEAK_NG},
    };
    for (const Row& row : rows) {
        std::string reason;
        const SpokenLanguage* language = findLanguage(row.code, reason);
        ASSERT_NE(language, nullptr) << row.code << ": " << reason;
        EXPECT_EQ(language->engine, row.engine) << row.code;
        // Both sides are compared as strings, because comparing the char pointers would compare
        // addresses.
        EXPECT_EQ(std::string(language->code), row.code);
    }
    EXPECT_EQ(std::string(DEFAULT_LANGUAGE), "en");
}

TEST(SpokenLanguage, RefusesAnUnknownCodeWithTheKnownOnes)
{
    // Near misses count as unknown: the lookup neither folds case nor cuts a region off "de-DE".
    for (const std::string code : {"xx", "", "EN", "de-DE", "english"}) {
        std::string reason;
        EXPECT_EQ(findLanguage(code, reason), nullptr) << code;
        EXPECT_EQ(reason, "unknown language \"" + code + "\": the known ones are en, de, fr, nl, it, es, ja")
            << code;
    }
}

} // namespace

} // namespace dstar
