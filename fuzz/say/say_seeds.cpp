/*
 * Builds named texts in a fixed table and turns each into the bytes of one seed. Nothing is read
 * or random, so every call gives the same seeds, as the test comparing them with the corpus folder
 * needs: after a change here, the folder must be written again.
 */
#include "fuzz/say/say_seeds.h"

#include <utility>

#include "speech/text_pieces.h"

namespace dstar {

std::vector<SpokenTextSeed> spokenTextSeeds()
{
    const std::string sentence = "The net starts at 19:30 on 439.975 MHz, N0CALL_B. ";
    std::string longSentence;
    // Tied to PIECE_BYTES so that the text cannot fit in one piece, with commas but no full stop
    // to break at.
    while (longSentence.size() < 3 * PIECE_BYTES)
        longSentence += "one more word, and then another ";
    std::string manyNumbers;
    // 13 bytes a turn: 231 turns, 3003 bytes. The length limit counts the normalised text, where
    // English has put digits into words.
    while (manyNumbers.size() < 3000)
        manyNumbers += "777777777777 ";
    // Names must differ: the test keys its map by them. The last four break UTF-8: E9 lacks its
    // continuation bytes, ED A0 80 encodes U+D800, C0 AF is "/" in two bytes, C3 lacks its second.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"callsigns", "N0CALL de 2E0XYZ/P, dl1abc_B and M0ABC/MM."},
        {"times", "At 8:00, 08:30, 00:00, 19:59 and 24:00."},
        {"frequencies", "439.975 145.5 12.5 1,439.975 and .5"},
        {"numbers", "0 7 12 100 1,000 1,00 007 999999999999 1000000000000"},
        {"signs", "-5 +12 -N0CALL --5 -x + -"},
        {"units", "Hz kHz MHz GHz hz"},
        {"marks", "(N0CALL) \"19:30\" [12]. 'five'! 7? x;"},
        {"sentences", sentence + sentence + sentence},
        {"one-long-sentence", longSentence},
        {"one-long-word", std::string(PIECE_BYTES + 50, 'x')},
        {"other-scripts", "Grüße aus München. こんばんは、 八時です。 ¿Qué tal?"},
        {"spaces-around", "   spaced    out   "},
        {"longest-once-normalised", manyNumbers},
        {"empty", ""},
        {"only-spaces", "    "},
        {"a-newline", "net\ntonight"},
        {"a-c1-control", "net\xC2\x85tonight"},
        {"not-utf8", "caf\xE9"},
        {"a-surrogate", "\xED\xA0\x80"},
        {"overlong", "\xC0\xAF"},
        {"cut-short", "caf\xC3"},
    };
    std::vector<SpokenTextSeed> seeds;
    for (const auto& text : texts)
        seeds.push_back({text.first, textBytes(text.second)});
    return seeds;
}

} // namespace dstar
