/*
 * Runs the normaliser through its public functions: the readings of words in several languages,
 * the refusals with their exact messages, the length limit at its edge, runs of signs, character
 * counts and large numbers. Languages come through findLanguage from the real table, so a change
 * to a word there, such as one for the decimal point, shows up here as well. The checks are EXPECT
 * macros, which let the remaining rows run after a failure, and the row's name tells which one
 * failed.
 */
#include "speech/text_normalisation.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

// Gets the entry of the real table by its code; the reference stays valid because that table is
// static. Give it a code that the table holds.
const SpokenLanguage& language(const char* code)
{
    std::string reason;
    const SpokenLanguage* found = findLanguage(code, reason);
    EXPECT_NE(found, nullptr) << reason;
    return *found;
}

TEST(TextNormalisation, ReadsCallsignsTimesFrequenciesAndNumbersAsAnOperatorDoes)
{
    struct Row {
        std::string name;
        const char* language;
        std::string text;
        std::string spoken;
    };
    // Each text goes through the whole of normaliseForSpeech, so a row can mix marks, spaces and
    // words. Some must come out unchanged: "24:00" fails the limit of 23 hours, "4th" has no
    // prefix, "mp3" no letters after its digit, and "N0cAll" mixes capitals and small letters.
    const std::vector<Row> rows = {
        {"a callsign as letters and digits", "en", "N0CALL", "N zero C A L L"},
        {"a callsign of small letters", "en", "g4abc", "G four A B C"},
        {"a prefix with a digit", "en", "2E0XYZ", "two E zero X Y Z"},
        {"two letters of prefix", "en", "DL1ABC", "D L one A B C"},
        {"a repeater's module after _", "en", "N0CALL_B", "N zero C A L L B"},
        {"a suffix after /", "en", "M0ABC/P", "M zero A B C stroke P"},
        {"a callsign in a sentence, its full stop kept", "en", "this is N0CALL.", "this is N zero C A L L."},
        {"a time of the evening", "en", "19:59", "nineteen fifty nine"},
        {"a time on the hour", "en", "20:00", "twenty hundred"},
        {"a time of one digit on the hour", "en", "8:00", "eight o'clock"},
        {"minutes below ten", "en", "8:05", "eight oh five"},
        {"a morning hour with its zero", "en", "08:30", "oh eight thirty"},
        {"midnight", "en", "00:15", "zero zero fifteen"},
        {"a time with a comma after it", "en", "at 19:59, the net", "at nineteen fifty nine, the net"},
        {"no time past 23", "en", "24:00", "24:00"},
        {"a frequency digit by digit", "en", "439.975", "four three nine point nine seven five"},
        {"a frequency ending a sentence", "en", "on 145.500.", "on one four five point five zero zero."},
        {"a short decimal's whole part as a number", "en", "12.5", "twelve point five"},
        {"a decimal below one", "en", "0.5", "zero point five"},
        {"a number", "en", "439", "four hundred thirty nine"},
        {"a year", "en", "2026", "two thousand twenty six"},
        {"thousands with commas", "en", "1,250,000", "one million two hundred fifty thousand"},
        {"a number with a leading zero", "en", "007", "zero zero seven"},
        {"zero", "en", "0", "zero"},
        {"teens and tens", "en", "13 40 99", "thirteen forty ninety nine"},
        {"an offset", "en", "-5", "minus five"},
        {"a unit spelled out", "en", "439.975 MHz", "four three nine point nine seven five megahertz"},
        {"words left alone", "en", "net tonight at eight", "net tonight at eight"},
        {"spaces between words made one", "en", "  net   tonight  ", "net tonight"},
        {"a word with a digit that is no callsign", "en", "4th 2m mp3", "4th 2m mp3"},
        {"letters and digits mixed in case are no callsign", "en", "N0cAll", "N0cAll"},
        {"in brackets", "en", "(N0CALL)", "(N zero C A L L)"},
        {"German: a callsign's characters apart", "de", "N0CALL", "N 0 C A L L"},
        {"German: a frequency with its word for the point", "de", "439.975", "4 3 9 Komma 9 7 5"},
        {"German: numbers and times for espeak-ng", "de", "um 19:59 und 20", "um 19:59 und 20"},
        {"French: the point", "fr", "145.5", "1 4 5 virgule 5"},
        {"Japanese text passed on", "ja", "こんにちは N0CALL", "こんにちは N 0 C A L L"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(normaliseForSpeech(row.text, language(row.language)), row.spoken) << row.name;
}

TEST(TextNormalisation, RefusesTextThatCannotBeSpokenSayingWhy)
{
    struct Row {
        std::string name;
        std::string text;
        std::string reason;
    };
    // Positions count characters from 1, not bytes: "net" and a space put the escape at 5, and the
    // two bytes C2 85 are the one character U+0085 at 2. E3 81 begins a character of three bytes
    // and ends too soon.
    const std::vector<Row> rows = {
        {"empty", "", "the text to say is empty"},
        {"only spaces", "    ", "the text to say holds only spaces"},
        {"a newline", "net\ntonight", "the text to say holds a control character (U+000A) at character 4"},
        {"a tab", "\tnet", "the text to say holds a control character (U+0009) at character 1"},
        {"an escape", "net \x1b[2J", "the text to say holds a control character (U+001B) at character 5"},
        {"delete", "net\x7f", "the text to say holds a control character (U+007F) at character 4"},
        {"a control character of the upper half", "n\xc2\x85",
         "the text to say holds a control character (U+0085) at character 2"},
        {"a byte that is not UTF-8", "caf\xe9", "the text to say is not UTF-8 at character 4"},
        {"an overlong form", "\xc0\xaf", "the text to say is not UTF-8 at character 1"},
        {"a character cut short", "\xe3\x81", "the text to say is not UTF-8 at character 1"},
    };
    for (const Row& row : rows) {
        std::string reason;
        EXPECT_FALSE(checkSpokenText(row.text, reason)) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
    }
    std::string reason;
    // Well-formed characters of two and three bytes must pass, so the refusals above are not for
    // non-ASCII text as such.
    EXPECT_TRUE(checkSpokenText("caf\xc3\xa9 \xe3\x81\x93", reason)) << reason;
}

TEST(TextNormalisation, RefusesATextLongerThanTheLongestStreamOnceNormalised)
{
    const SpokenLanguage& english = language("en");
    std::string spoken, reason;
    // Ten thousand bytes of words, a few minutes of speech, are spoken.
    std::string words;
    // The sentence has 32 bytes, so the loop stops at 313 copies, 10,016 bytes. No word of it is
    // rewritten, which keeps it below the 14,400 characters allowed.
    while (words.size() < 10000)
        words += "the net meets tonight at eight. ";
    EXPECT_TRUE(prepareSpokenText(words, english, spoken, reason)) << reason;

    // A long run of one letter is no callsign and comes out unchanged, so its length is the same
    // before and after, and one more letter crosses the limit.
    std::string exact(MAX_SPOKEN_CHARACTERS, 'a');
    EXPECT_TRUE(prepareSpokenText(exact, english, spoken, reason)) << reason;
    EXPECT_FALSE(prepareSpokenText(exact + "a", english, spoken, reason));
    EXPECT_EQ(reason,
              "the text to say is too long for one stream: 14401 characters with its numbers and "
              "callsigns in words, at most 14400 (30 minutes of speech)");
    // Digits count as the words they are read as: 8,000 bytes of them are too many.
    std::string digits;
    // Makes 800 copies of 10 bytes. Each becomes "one two three four five" and a space, 24
    // characters, so some 19,200 in all.
    while (digits.size() < 8000)
        digits += "1 2 3 4 5 ";
    EXPECT_FALSE(prepareSpokenText(digits, english, spoken, reason)) << "a frequency of digits spelled out";
}

// A command line holds a word of some 100,000 signs: each is read, and the word
// is refused for its length, not read sign by sign into the stack.
TEST(TextNormalisation, ReadsAWordOfManySignsAsAnyOther)
{
    struct Row {
        const char* name;
        std::string text;
        std::string spoken;
    };
    const Row rows[] = {
        {"two signs", "--5", "minus minus five"},
        {"signs of both kinds", "+-+12", "plus minus plus twelve"},
        {"signs before a callsign", "-+N0CALL", "minus plus N zero C A L L"},
        {"signs before a word", "--net", "--net"},
        {"signs alone", "-+-", "-+-"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(normaliseForSpeech(row.text, language("en")), row.spoken) << row.name;
    const std::string signs = std::string(100000, '-') + "5";
    std::string spoken, reason;
    EXPECT_FALSE(prepareSpokenText(signs, language("en"), spoken, reason));
    // Each sign adds "minus " with its space, 6 characters, and the digit adds "five": 100,000 * 6
    // + 4 = 600,004. The 60 characters compared end just before the plural s.
    EXPECT_EQ(reason.substr(0, 60), "the text to say is too long for one stream: 600004 character");
    // The German rules have no word for minus, so the text comes back as it is. Comparing inside
    // EXPECT_TRUE keeps both long strings out of a failure message.
    EXPECT_TRUE(normaliseForSpeech(signs, language("de")) == signs);
}

TEST(TextNormalisation, CountsCharactersNotBytes)
{
    EXPECT_EQ(characterCount(""), 0u);
    EXPECT_EQ(characterCount("abc"), 3u);
    EXPECT_EQ(characterCount("caf\xc3\xa9"), 4u);
    // Six bytes, three to each kana.
    EXPECT_EQ(characterCount("\xe3\x81\x93\xe3\x82\x93"), 2u);
}

TEST(TextNormalisation, NamesLargeNumbers)
{
    EXPECT_EQ(englishNumber(100), "one hundred");
    EXPECT_EQ(englishNumber(1001), "one thousand one");
    // The largest value of 12 digits, which fills the groups of all four scales.
    EXPECT_EQ(englishNumber(999999999999ULL),
              "nine hundred ninety nine billion nine hundred ninety nine million nine hundred ninety nine "
              "thousand nine hundred ninety nine");
}

} // namespace

} // namespace dstar
