/*
 * Prepares a text, opens its engine and speaks it only as fast as it is read. read drains the held
 * samples and, when none are left, has speakNextPiece synthesise the next piece straight into the
 * same buffer. Once failure is set, no further piece is spoken.
 */
#include "speech/speech_synthesis.h"

#include <algorithm>

#include "speech/text_normalisation.h"
#include "speech/text_pieces.h"

namespace dstar {

std::unique_ptr<SpeechSynthesis> SpeechSynthesis::open(const std::string& text, const std::string& code,
                                                       std::string& reason)
{
    const SpokenLanguage* language = findLanguage(code, reason);
    std::string spoken;
    if (language == nullptr || !prepareSpokenText(text, *language, spoken, reason))
        return nullptr;
    std::unique_ptr<SpeechEngine> engine = SpeechEngine::open(*language, reason);
    if (!engine)
        return nullptr;
    return std::make_unique<SpeechSynthesis>(std::move(engine), std::move(spoken));
}

SpeechSynthesis::SpeechSynthesis(std::unique_ptr<SpeechEngine> speechEngine, std::string spokenText)
    : engine(std::move(speechEngine)), spoken(std::move(spokenText))
{
}

int SpeechSynthesis::sampleRate() const
{
    return engine->sampleRate();
}

size_t SpeechSynthesis::read(float* samples, size_t count)
{
    const size_t limit = LONGEST_SPOKEN_SECONDS * size_t(sampleRate());
    size_t given = 0;
    while (given < count) {
        if (held.count() == 0 && !speakNextPiece())
            break;
        // Reached only with a sample waiting, so a speech of exactly the limit ends without
        // failure. At 100 Hz, 1800 seconds allow 180000 samples; sample 180001 sets the failure.
        if (givenInAll == limit) {
            // There is more to say than a stream may carry: the speech ends here.
            failure = "it speaks for longer than " + std::to_string(LONGEST_SPOKEN_SECONDS / 60) +
                " minutes, the longest stream that daplow sends";
            break;
        }
        // Bounding by limit - givenInAll keeps the total from stepping over the limit, which the
        // equality test above relies on.
        const size_t taken = held.take(samples + given, std::min(count - given, limit - givenInAll));
        given += taken;
        givenInAll += taken;
    }
    return given;
}

bool SpeechSynthesis::failed(std::string& reason) const
{
    if (failure.empty())
        return false;
    reason = failure;
    return true;
}

bool SpeechSynthesis::speakNextPiece()
{
    std::vector<float>& piece = held.untaken(); // empty: all was taken
    // Goes on past a piece that yields no samples, since returning false there would end the
    // speech early.
    while (failure.empty() && piece.empty() && nextPiece < spoken.size()) {
        while (nextPiece < spoken.size() && spoken[nextPiece] == ' ')
            ++nextPiece;
        if (nextPiece == spoken.size())
            break;
        const size_t end = pieceEnd(spoken, nextPiece);
        std::string reason;
        if (!engine->speak(spoken.substr(nextPiece, end - nextPiece), piece, reason))
            failure = reason;
        nextPiece = end;
    }
    mostHeld = std::max(mostHeld, piece.size());
    return !piece.empty() && failure.empty();
}

} // namespace dstar
