// The text of daplow -say checked and made ready for a speech engine: callsigns
// read as letters and digits, times as times, frequencies digit by digit, other
// numbers as numbers, as an operator reads them on the air. Pure functions of
// bytes, apart from the engines.
#pragma once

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
