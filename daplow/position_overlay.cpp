#include "daplow/position_overlay.h"

#include <utility>

#include "link/voice_frame.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/slow_data_layout.h"

namespace dstar {

namespace {

// Whether the slow data of a superframe's frame 1, as sent, begins a text or a
// header block.
bool beginsTextOrHeader(const uint8_t* slowData)
{
    uint8_t first[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
    scrambleSlowData(first);
    const uint8_t kind = first[0] & SLOW_DATA_KIND_MASK;
    return kind == MESSAGE_BLOCK_KIND || kind == HEADER_BLOCK_KIND;
}

} // namespace

PositionOverlay::PositionOverlay(const StationPosition& station, std::unique_ptr<TextOverlay> textOverlay)
    : station(station), textOverlay(std::move(textOverlay))
{
    blankText.setText(wxEmptyString);
}

void PositionOverlay::start(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, int64_t utcSeconds)
{
    sentence = std::make_unique<GpsEncoder>(buildDprsSentence(station, myCall, utcSeconds));
}

void PositionOverlay::layOver(VoiceFrame& frame)
{
    const unsigned number = frame.sequence & FRAME_NUMBER_MASK;
    if (number >= SUPERFRAME_LENGTH)
        return;
    const bool superframeBegins = lastNumber < 0 || static_cast<int>(number) <= lastNumber;
    if (superframeBegins && lastNumber >= 0)
        ++superframe;
    lastNumber = static_cast<int>(number);

    const size_t turn = sentence ? superframe % (sentence->superframeCount() + 1) : 0;
    if (turn == 0) {
        layTextOver(frame, number, superframeBegins);
        return;
    }
    if (number != 0)
        sentence->slowDataOfFrame(turn - 1, number, frame.payload.data() + VOICE_LENGTH);
}

void PositionOverlay::layTextOver(VoiceFrame& frame, unsigned number, bool superframeBegins)
{
    if (textOverlay) {
        textOverlay->layOver(frame);
        return;
    }
    if (superframeBegins)
        textDecided = false;
    if (number == 0)
        return;
    uint8_t* slowData = frame.payload.data() + VOICE_LENGTH;
    // Receivers take a superframe's kind from frame 1: one that lacks it, or where
    // it begins no text or header block, gets blank text.
    if (!textDecided) {
        writeBlankText = number != 1 || !beginsTextOrHeader(slowData);
        textDecided = true;
    }
    if (writeBlankText)
        blankText.slowDataOfFrame(number, slowData);
}

} // namespace dstar
