/*
 * Checks a UTF-8 text and rewrites it as words for a speech engine. prepareSpokenText refuses bad
 * text first, then normaliseForSpeech splits the rest at spaces, sets the punctuation around each
 * token aside and hands the middle to readWord; the length is judged last, on the result. readWord
 * tries time, decimal, callsign, plain number, sign and unit in turn and falls back on the word as
 * it stands. The patterns are the same for each language, while the words come from the functions
 * and strings of its NormalisationRules. No state is kept between calls.
 */
#include "speech/text_normalisation.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "link/utf8.h"

namespace dstar {

namespace {

const char* const ONES[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                            "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                            "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit. The first two are empty because belowThousand takes values under 20
// from ONES.
const char* const TENS[] = {"",      "",      "twenty",  "thirty", "forty",
                            "fifty", "sixty", "seventy", "eighty", "ninety"};

const SpokenUnit ENGLISH_UNITS[] = {
    {"Hz", "hertz"}, {"kHz", "kilohertz"}, {"MHz", "megahertz"}, {"GHz", "gigahertz"}};

// This and the tests below compare ASCII ranges, so no locale matters, and no byte of a multi-byte
// UTF-8 character, all of them 0x80 or above, can pass as a digit, letter or space.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool isLetter(char c)
{
    return isUpper(c) || isLower(c);
}
bool isSpace(char c)
{
    return c == ' ';
}
// False for an empty text as well, so a decimal needs at least one digit after its point.
bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// Punctuation that may stand before or after a word without being part of it.
bool isLeadingMark(char c)
{
    return c == '(' || c == '"' || c == '\'' || c == '[';
}
bool isTrailingMark(char c)
{
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' || c == '"' ||
        c == '\'' || c == ']';
}

void append(std::string& out, const std::string& word)
{
    if (!out.empty() && !word.empty())
        out += ' ';
    out += word;
}

// Takes 0 to 999; more would index past ONES. 439 gives "four hundred", then the 39 left over
// gives "thirty" and "nine".
std::string belowThousand(unsigned value)
{
    std::string words;
    if (value >= 100) {
        words = std::string(ONES[value / 100]) + " hundred";
        value %= 100;
        // A round hundred stops here, or 500 would come out as "five hundred zero".
        if (value == 0)
            return words;
    }
    if (value < 20) {
        append(words, ONES[value]);
    } else {
        append(words, TENS[value / 10]);
        if (value % 10 != 0)
            append(words, ONES[value % 10]);
    }
    return words;
}

// Each digit on its own, as the language's rules say one.
std::string digitByDigit(const std::string& digits, const SpokenLanguage& language)
{
    std::string words;
    for (char c : digits)
        append(words, language.rules->digit(c));
    return words;
}

std::string numberWords(const std::string& digits, const SpokenLanguage& language)
{
    return language.rules->number(digits);
}

std::string englishDigit(char digit)
{
    return ONES[digit - '0'];
}

// A run of digits as a number where it is one (at most 12 digits, no leading zero),
// else digit by digit.
std::string englishNumberOf(const std::string& digits)
{
    // Twelve digits fit both std::stoull and the four scales of englishNumber. A leading zero
    // would be lost in a number, so "007" keeps its zeros here, while a lone "0" goes on and gives
    // "zero".
    if (digits.size() > 12 || (digits.size() > 1 && digits[0] == '0')) {
        std::string words;
        for (char c : digits)
            append(words, englishDigit(c));
        return words;
    }
    return englishNumber(std::stoull(digits));
}

// 19:59 as "nineteen fifty nine", 08:30 as "oh eight thirty", 8:00 as "eight o'clock".
std::string englishTime(const std::string& hours, int hour, int minute)
{
    std::string spoken;
    // A two-digit hour keeps its zero: "08" gives "oh eight" and "00" gives "zero zero", while
    // "0:15" gives "zero fifteen".
    if (hours.size() == 2 && hours[0] == '0')
        spoken = hour == 0 ? "zero zero" : "oh " + belowThousand(unsigned(hour));
    else
        spoken = belowThousand(unsigned(hour));
    // On the hour the written form decides: "8:00" gives "eight o'clock", "08:00" gives "oh eight
    // hundred".
    if (minute == 0)
        append(spoken, hours.size() == 1 ? "o'clock" : "hundred");
    else if (minute < 10)
        append(spoken, "oh " + belowThousand(unsigned(minute)));
    else
        append(spoken, belowThousand(unsigned(minute)));
    return spoken;
}

std::string digitAsWritten(char digit)
{
    return std::string(1, digit);
}

std::string numberAsWritten(const std::string& digits)
{
    return digits;
}

// "1,000" and "1000" alike; false where the commas do not group thousands.
bool plainDigits(const std::string& text, std::string& digits)
{
    digits.clear();
    // The digits since the last comma. The first group may hold one to three, each later one
    // exactly three, so "1,250,000" passes while "12,34" and "1000,000" do not.
    size_t group = 0;
    bool grouped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            digits += text[i];
            ++group;
        } else if (text[i] == ',' && i > 0 && (grouped ? group == 3 : group <= 3)) {
            grouped = true;
            group = 0;
        } else {
            return false;
        }
    }
    // The last group has no comma after it to test it, so it is tested here.
    return !digits.empty() && (!grouped || group == 3);
}

// 19:59, 8:05: hours to 23, minutes to 59.
bool readTime(const std::string& word, std::string& spoken, const SpokenLanguage& language)
{
    const size_t colon = word.find(':');
    // The size test asks for exactly two characters of minutes. Below, digits are checked before
    // std::stoi, which would throw on other text.
    if (colon == std::string::npos || colon < 1 || colon > 2 || word.size() != colon + 3)
        return false;
    const std::string hours = word.substr(0, colon), minutes = word.substr(colon + 1);
    if (!allDigits(hours) || !allDigits(minutes) || std::stoi(hours) > 23 || std::stoi(minutes) > 59)
        return false;
    // Without a time rule the word is still claimed, as written, so no later reading alters it.
    spoken = language.rules->time != nullptr
        ? language.rules->time(hours, std::stoi(hours), std::stoi(minutes))
        : word;
    return true;
}

// 439.975, 12.5: a whole part of three digits or more digit by digit, as a
// frequency is read; the decimals always so.
bool readDecimal(const std::string& word, std::string& spoken, const SpokenLanguage& language)
{
    const size_t point = word.find('.');
    if (point == std::string::npos || point == 0)
        return false;
    std::string whole;
    const std::string decimals = word.substr(point + 1);
    if (!plainDigits(word.substr(0, point), whole) || !allDigits(decimals))
        return false;
    // The whole part has lost its commas by now: "1,250.5" gives 1250, four digits, read one at a
    // time.
    spoken = whole.size() >= 3 ? digitByDigit(whole, language) : numberWords(whole, language);
    append(spoken, language.decimalPoint);
    append(spoken, digitByDigit(decimals, language));
    return true;
}

// N0CALL, 2E0XYZ, DL1ABC: a prefix with a letter, a digit or two, one to four
// letters; all capitals or all small letters.
bool isCallsign(const std::string& word)
{
    if (word.size() < 3 || word.size() > 8)
        return false;
    bool upper = false, lower = false;
    for (char c : word) {
        if (!isDigit(c) && !isLetter(c))
            return false;
        upper = upper || isUpper(c);
        lower = lower || isLower(c);
    }
    if (upper && lower)
        return false;
    // Scans from the end: the letters of the suffix, then the digits, and what remains is the
    // prefix. For 2E0XYZ that is XYZ, 0 and 2E. "4th" leaves no prefix and "mp3" has no suffix, so
    // neither is a callsign.
    size_t end = word.size();
    size_t at = end;
    while (at > 0 && isLetter(word[at - 1]))
        --at;
    const size_t suffixLength = end - at;
    if (suffixLength < 1 || suffixLength > 4)
        return false;
    end = at;
    while (at > 0 && isDigit(word[at - 1]))
        --at;
    const size_t digitCount = end - at;
    if (digitCount < 1 || digitCount > 2 || at < 1 || at > 3)
        return false;
    for (size_t i = 0; i < at; ++i)
        if (isLetter(word[i]))
            return true;
    return false;
}

std::string spellCharacters(const std::string& text, const SpokenLanguage& language)
{
    std::string spoken;
    for (char c : text) {
        if (isDigit(c))
            append(spoken, digitByDigit(std::string(1, c), language));
        else if (isLower(c))
            append(spoken, std::string(1, char(c - 'a' + 'A')));
        else
            append(spoken, std::string(1, c));
    }
    return spoken;
}

// A callsign, with a module after _ (N0CALL_B) or a suffix after / (M0ABC/P).
bool readCallsign(const std::string& word, std::string& spoken, const SpokenLanguage& language)
{
    // With neither mark present this is npos, and substr(0, mark) is the whole word.
    const size_t mark = word.find_first_of("_/");
    if (!isCallsign(word.substr(0, mark)))
        return false;
    std::string suffix;
    if (mark != std::string::npos) {
        suffix = word.substr(mark + 1);
        if (suffix.empty() || suffix.size() > 4)
            return false;
        for (char c : suffix)
            if (!isDigit(c) && !isLetter(c))
                return false;
    }
    spoken = spellCharacters(word.substr(0, mark), language);
    if (mark != std::string::npos) {
        if (word[mark] == '/' && language.rules->stroke != nullptr)
            append(spoken, language.rules->stroke);
        append(spoken, spellCharacters(suffix, language));
    }
    return true;
}

std::string readWord(const std::string& word, const SpokenLanguage& language)
{
    std::string spoken;
    std::string digits;
    // The readers set spoken only once they accept the word, so a refusal leaves nothing behind
    // for the next one.
    if (readTime(word, spoken, language) || readDecimal(word, spoken, language) ||
        readCallsign(word, spoken, language))
        return spoken;
    if (plainDigits(word, digits))
        return numberWords(digits, language);
    const NormalisationRules& rules = *language.rules;
    if (word.size() > 1 && (word[0] == '-' || word[0] == '+') && rules.minus != nullptr) {
        const std::string rest = readWord(word.substr(1), language);
        // The sign is spoken only where the rest was changed by its own reading: "-5" becomes
        // "minus five", "-net" stays as it is. Rules that give minus must give plus too, as minus
        // alone is tested for null.
        if (rest != word.substr(1))
            return std::string(word[0] == '-' ? rules.minus : rules.plus) + " " + rest;
    }
    // A unit must be the whole word, with its exact capitals; "439.975MHz" without a space finds
    // no match.
    for (size_t i = 0; i < rules.unitCount; ++i)
        if (word == rules.units[i].written)
            return rules.units[i].spoken;
    return word;
}

} // namespace

// The values follow the order of the members. minus and plus have the same type, so the compiler
// would not notice them swapped.
const NormalisationRules ENGLISH_RULES = {
    englishDigit, englishNumberOf, englishTime,   "stroke",
    "minus",      "plus",          ENGLISH_UNITS, std::size(ENGLISH_UNITS)};
// A plain number still passes through plainDigits and loses its commas: "1,000" reaches the engine
// as "1000".
const NormalisationRules RULES_OF_THE_ENGINE = {digitAsWritten, numberAsWritten, nullptr, nullptr,
                                                nullptr,        nullptr,         nullptr, 0};

std::string englishNumber(unsigned long long value)
{
    if (value == 0)
        return "zero";
    static const char* const SCALES[] = {"", "thousand", "million", "billion"};
    std::vector<std::string> groups;
    // Takes the value apart from its lowest three digits up; the groups are then joined backwards.
    // 1001 gives "one", then "one thousand". A group of zero is left out. Digits above the
    // billions would be dropped, hence the limit of 12 digits.
    for (int scale = 0; value > 0 && scale < 4; ++scale, value /= 1000) {
        const unsigned group = unsigned(value % 1000);
        if (group != 0)
            groups.push_back(belowThousand(group) + (scale > 0 ? std::string(" ") + SCALES[scale] : ""));
    }
    std::string words;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        append(words, *group);
    return words;
}

size_t characterCount(const std::string& utf8)
{
    size_t count = 0;
    // Counts the bytes that start a character; continuation bytes, 10xxxxxx in binary, are passed
    // over.
    for (char c : utf8)
        if ((uint8_t(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool checkSpokenText(const std::string& utf8, std::string& reason)
{
    if (utf8.empty()) {
        reason = "the text to say is empty";
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    bool seen = false;
    size_t at = 0;
    for (size_t index = 1; at < utf8.size(); ++index) {
        const size_t length = utf8SequenceLength(bytes + at, utf8.size() - at);
        if (length == 0) {
            reason = "the text to say is not UTF-8 at character " + std::to_string(index);
            return false;
        }
        const uint32_t character = utf8CodePoint(bytes + at, length);
        at += length;
        // Decoding comes first because U+0080 to U+009F take two bytes in UTF-8. Whatever is
        // caught here lies below 0xA0, so two hex digits after "U+00" are enough.
        if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
            static const char HEX[] = "0123456789ABCDEF";
            std::string code = "U+00";
            code += HEX[character >> 4];
            code += HEX[character & 15];
            reason = "the text to say holds a control character (" + code + ") at character " +
                std::to_string(index);
            return false;
        }
        seen = seen || character != ' ';
    }
    if (!seen) {
        reason = "the text to say holds only spaces";
        return false;
    }
    return true;
}

std::string normaliseForSpeech(const std::string& utf8, const SpokenLanguage& language)
{
    std::string spoken;
    size_t at = 0;
    while (at < utf8.size()) {
        while (at < utf8.size() && isSpace(utf8[at]))
            ++at;
        size_t end = at;
        while (end < utf8.size() && !isSpace(utf8[end]))
            ++end;
        if (end == at)
            break;
        std::string token = utf8.substr(at, end - at);
        at = end;
        size_t first = 0, last = token.size();
        while (first < last && isLeadingMark(token[first]))
            ++first;
        while (last > first && isTrailingMark(token[last - 1]))
            --last;
        // The marks go back around the reading: "(N0CALL)." has N0CALL read between "(" and ").".
        // A token of marks alone sends an empty word through readWord and comes out unchanged.
        std::string word = token.substr(0, first);
        word += readWord(token.substr(first, last - first), language);
        word += token.substr(last);
        append(spoken, word);
    }
    return spoken;
}

bool prepareSpokenText(const std::string& utf8, const SpokenLanguage& language, std::string& spoken,
                       std::string& reason)
{
    if (!checkSpokenText(utf8, reason))
        return false;
    spoken = normaliseForSpeech(utf8, language);
    // Measured after the rewriting, since "7" grows to "seven" and N0CALL to 14 characters. spoken
    // holds the long text even when it is refused.
    const size_t count = characterCount(spoken);
    if (count > MAX_SPOKEN_CHARACTERS) {
        reason = "the text to say is too long for one stream: " + std::to_string(count) +
            " characters with its numbers and callsigns in words, at most " +
            std::to_string(MAX_SPOKEN_CHARACTERS) + " (" + std::to_string(LONGEST_SPOKEN_SECONDS / 60) +
            " minutes of speech)";
        return false;
    }
    return true;
}

} // namespace dstar
