// The text of daplow -say checked and made ready for a speech engine: callsigns
// read as letters and digits, times as times, frequencies digit by digit, other
// numbers as numbers, as an operator reads them on the air. Pure functions of
// bytes; what is written out, and in which words, are the language's rules.
#ifndef SPEECH_TEXT_NORMALISATION_H
#define SPEECH_TEXT_NORMALISATION_H

#include <cstddef>
#include <string>

#include "speech/spoken_language.h"

namespace dstar {

// The most characters a text to speak may hold once normalised: 30 minutes, the
// longest stream daplow speaks, at the slowest reading of the engines (8,
// Japanese kana a second; the others read 15 to 20).
constexpr size_t LONGEST_SPOKEN_SECONDS = 30 * 60;
constexpr size_t SLOWEST_CHARACTERS_PER_SECOND = 8;
constexpr size_t MAX_SPOKEN_CHARACTERS = LONGEST_SPOKEN_SECONDS * SLOWEST_CHARACTERS_PER_SECOND;

// A unit that an engine would spell out letter by letter, and what is said.
struct SpokenUnit {
    const char* written;
    const char* spoken;
};

// How a language writes out what its engine would not read as an operator does.
// Callsigns, and the whole parts and decimals of frequencies, are read a digit at
// a time in every language.
struct NormalisationRules {
    std::string (*digit)(char digit);                 // a digit read on its own
    std::string (*number)(const std::string& digits); // a run of digits, no grouping commas
    // A time of hours (as written, one or two digits), hour and minute; null: the
    // time as it is written, for the engine to read.
    std::string (*time)(const std::string& hours, int hour, int minute);
    const char* stroke;      // said before a callsign's suffix after /; null: nothing
    const char* minus;       // said for a sign before a number; null: the sign left
    const char* plus;        // as it is written
    const SpokenUnit* units; // written out in words; unitCount of them
    size_t unitCount;
};

// English, for flite: numbers, times, signs, units and the / of a callsign in words.
extern const NormalisationRules ENGLISH_RULES;
// A language whose engine (espeak-ng) reads numbers and times in it: only the
// digits that are read one at a time are set apart.
extern const NormalisationRules RULES_OF_THE_ENGINE;

// Whether utf8 can be spoken: false with reason when it is empty, holds nothing but
// white space, holds a control character, or is not UTF-8.
bool checkSpokenText(const std::string& utf8, std::string& reason);

// utf8 as language's engine is to read it (a checked text).
std::string normaliseForSpeech(const std::string& utf8, const SpokenLanguage& language);

// checkSpokenText, then normaliseForSpeech into spoken, refused also when the
// normalised text holds more than MAX_SPOKEN_CHARACTERS characters.
bool prepareSpokenText(const std::string& utf8, const SpokenLanguage& language, std::string& spoken,
                       std::string& reason);

// The number of characters (code points) of a UTF-8 text.
size_t characterCount(const std::string& utf8);

// An integer of at most 12 digits in English words ("four hundred thirty nine").
std::string englishNumber(unsigned long long value);

} // namespace dstar

#endif
