/*
 * Speaks a prepared text on demand. open looks up the language, prepares the text and only then
 * opens the engine, so a refused text costs no engine start. read copies from held and, once that
 * is used up, has speakNextPiece replace it with the audio of the next piece.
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
    size_t given = 0;
    // A read may span pieces: with 1000 samples left in held and 1237 wanted, it takes those 1000
    // and then the first 237 of the next piece.
    while (given < count) {
        if (heldStart == held.size() && !speakNextPiece())
            break;
        const size_t taken = std::min(count - given, held.size() - heldStart);
        std::copy(held.begin() + long(heldStart), held.begin() + long(heldStart + taken), samples + given);
        heldStart += taken;
        given += taken;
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
    held.clear();
    heldStart = 0;
    // Goes on past pieces that give no samples, so that a silent piece in the middle is not taken
    // for the end of the speech.
    while (failure.empty() && held.empty() && nextPiece < spoken.size()) {
        while (nextPiece < spoken.size() && spoken[nextPiece] == ' ')
            ++nextPiece;
        if (nextPiece == spoken.size())
            break;
        // The loop advances by this end alone, so pieceEnd must return a position beyond
        // nextPiece.
        const size_t end = pieceEnd(spoken, nextPiece);
        std::string reason;
        if (!engine->speak(spoken.substr(nextPiece, end - nextPiece), held, reason))
            failure = reason;
        nextPiece = end;
    }
    for (float& sample : held)
        sample = std::max(-1.0f, std::min(1.0f, sample));
    mostHeld = std::max(mostHeld, held.size());
    return !held.empty() && failure.empty();
}

} // namespace dstar
