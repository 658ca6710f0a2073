#include "fuzz/say/say_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/utf8.h"
#include "speech/speech_engine.h"
#include "speech/speech_synthesis.h"
#include "speech/spoken_language.h"
#include "speech/text_normalisation.h"
#include "speech/text_pieces.h"

namespace dstar {

namespace {

constexpr int ENGINE_RATE = 22050; // any: the samples are counted, not resampled

// Ends the run as a finding of the fuzzer.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "say fuzz: %s\n", what);
    std::abort();
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the first control character (U+0000 to U+001F, U+007F to U+009F) of a
// text begins, or npos: in UTF-8 a byte below 0x20, 0x7F, or C2 before 80 to 9F.
size_t firstControl(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        const uint8_t byte = uint8_t(text[at]);
        if (byte < 0x20 || byte == 0x7F ||
            (byte == 0xC2 && at + 1 < text.size() && uint8_t(text[at + 1]) >= 0x80 &&
             uint8_t(text[at + 1]) <= 0x9F))
            return at;
    }
    return std::string::npos;
}

// The code point of the control character at at, as "U+00XX".
std::string controlCode(const std::string& text, size_t at)
{
    static const char HEX[] = "0123456789ABCDEF";
    const uint8_t byte = uint8_t(text[at]);
    const unsigned code = byte == 0xC2 ? uint8_t(text[at + 1]) : byte;
    return std::string("U+00") + HEX[code >> 4] + HEX[code & 15];
}

// The text's words (runs without a space) one space apart.
std::string wordsOf(const std::string& text)
{
    std::string words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(text.find(' ', start), text.size());
        if (!words.empty())
            words += ' ';
        words += text.substr(start, end - start);
        at = end;
    }
    return words;
}

// What the check of the text must say, by daplow's rules: "" where it takes it.
// A refusal at a character names the first one that is bad.
void checkRefusal(const std::string& text, bool taken, const std::string& reason)
{
    const bool utf8 = isUtf8(text);
    const size_t control = firstControl(text);
    if (text.empty()) {
        if (taken || reason != "the text to say is empty")
            fail("an empty text is not refused as empty");
        return;
    }
    if (startsWith(reason, "the text to say is not UTF-8 at character ")) {
        if (utf8)
            fail("a UTF-8 text is refused as not UTF-8");
        if (control != std::string::npos &&
            isUtf8(text.substr(0, control + (text[control] == '\xC2' ? 2 : 1))))
            fail("a text is refused as not UTF-8 after a control character");
        return;
    }
    if (startsWith(reason, "the text to say holds a control character (")) {
        if (control == std::string::npos)
            fail("a text without a control character is refused for one");
        const std::string before = text.substr(0, control);
        if (!isUtf8(before) ||
            reason !=
                "the text to say holds a control character (" + controlCode(text, control) +
                    ") at character " + std::to_string(characterCount(before) + 1))
            fail("a control character's refusal names another character than the first bad one");
        return;
    }
    if (!utf8 || control != std::string::npos)
        fail("a text not UTF-8 or with a control character is not refused for it");
    if (reason == "the text to say holds only spaces") {
        if (text.find_first_not_of(' ') != std::string::npos)
            fail("a text with more than spaces is refused as only spaces");
        return;
    }
    if (text.find_first_not_of(' ') == std::string::npos)
        fail("a text of only spaces is not refused as such");
    if (!taken && !startsWith(reason, "the text to say is too long for one stream: "))
        fail("a text is refused for a reason that daplow does not give");
}

// What an engine is given of a spoken text as SpeechSynthesis speaks it, a piece
// at a time: every piece within PIECE_BYTES and whole characters, not starting
// with a space, the pieces and the spaces skipped before them the text again,
// and every sample the engine made read out once. The engine makes a sample of
// each byte of a piece but for every seventh piece, of which it makes none.
void checkPieces(const std::string& spoken)
{
    std::vector<std::string> pieces;
    size_t made = 0;
    SpeechSynthesis synthesis(std::make_unique<SpeechEngine>(
                                  ENGINE_RATE,
                                  [&](const std::string& piece, std::vector<float>& samples, std::string&) {
                                      pieces.push_back(piece);
                                      if (pieces.size() % 7 != 0) {
                                          samples.insert(samples.end(), piece.size(), 0.5f);
                                          made += piece.size();
                                      }
                                      return true;
                                  }),
                              spoken);
    float samples[1000];
    size_t read = 0;
    for (size_t given = sizeof samples / sizeof *samples; given == sizeof samples / sizeof *samples;) {
        given = synthesis.read(samples, sizeof samples / sizeof *samples);
        read += given;
    }
    std::string reason;
    if (read != made || synthesis.failed(reason))
        fail("the samples read of a spoken text are not those its engine made");
    size_t at = 0;
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece[0] == ' ' || piece.size() > PIECE_BYTES)
            fail("a piece of the text is empty, starts with a space or is longer than a piece");
        if (!isUtf8(piece))
            fail("a piece of the text cuts a character");
        at = spoken.find_first_not_of(' ', at);
        if (at == std::string::npos || spoken.compare(at, piece.size(), piece) != 0)
            fail("the pieces of the text do not make it up again");
        at += piece.size();
    }
    if (at < spoken.size() && spoken.find_first_not_of(' ', at) != std::string::npos)
        fail("the pieces of the text end before it does");
}

// English reads every number in words: no word, the marks before and after it
// aside, is digits alone.
void checkEnglishNumbers(const std::string& spoken)
{
    const std::string leading = "([\"'";
    const std::string trailing = ".,;:!?)]\"'";
    size_t at = 0;
    while (at < spoken.size()) {
        const size_t end = std::min(spoken.find(' ', at), spoken.size());
        const std::string word = spoken.substr(at, end - at);
        const size_t first = word.find_first_not_of(leading);
        const size_t last = word.find_last_not_of(trailing);
        if (first != std::string::npos && last != std::string::npos && last >= first) {
            const std::string core = word.substr(first, last + 1 - first);
            if (core.find_first_not_of("0123456789") == std::string::npos)
                fail("English leaves a number in digits");
        }
        at = end + 1;
    }
}

const char* const CODES[] = {"en", "de", "fr", "nl", "it", "es", "ja"};

} // namespace

void fuzzSpokenText(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool hasDigit = false;
    for (char c : text)
        hasDigit = hasDigit || isDigit(c);

    std::string checkReason;
    const bool checked = checkSpokenText(text, checkReason);
    for (const char* code : CODES) {
        std::string reason;
        const SpokenLanguage* language = findLanguage(code, reason);
        if (language == nullptr)
            fail("a language that daplow speaks is unknown");
        std::string spoken;
        const bool taken = prepareSpokenText(text, *language, spoken, reason);
        if (taken && !reason.empty())
            fail("a text taken gives a reason");
        checkRefusal(text, taken, reason);
        if (!checked) {
            if (taken || reason != checkReason)
                fail("a language refuses a text otherwise than the check of it");
            continue;
        }
        const std::string normalised = normaliseForSpeech(text, *language);
        const size_t characters = characterCount(normalised);
        if (!taken) {
            if (characters <= MAX_SPOKEN_CHARACTERS ||
                !startsWith(reason,
                            "the text to say is too long for one stream: " + std::to_string(characters) +
                                " characters"))
                fail("a text is refused as too long that is not, or with another length");
            continue;
        }
        if (spoken != normalised || characters > MAX_SPOKEN_CHARACTERS)
            fail("a text taken is not its normalised text within the longest");
        std::string spokenReason;
        if (!isUtf8(spoken) || !checkSpokenText(spoken, spokenReason))
            fail("a text taken is spoken as a text that daplow would refuse");
        checkPieces(spoken);
        if (language->rules == &ENGLISH_RULES)
            checkEnglishNumbers(spoken);
        else if (!hasDigit && spoken != wordsOf(text))
            fail("a language whose engine reads numbers changes a text without digits");
    }
}

} // namespace dstar
