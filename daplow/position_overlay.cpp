#include "daplow/position_overlay.h"

#include <algorithm>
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

size_t PositionOverlay::framesNeeded() const
{
    return ((sentence ? sentence->superframeCount() : 0) + 1) * SUPERFRAME_LENGTH;
}

void PositionOverlay::layOver(VoiceFrame& frame)
{
    ++framesSeen;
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
    if (superframeBegins && turn == 1)
        turnFrames.assign(sentence->superframeCount(), 0);
    if (number == 0)
        return;
    sentence->slowDataOfFrame(turn - 1, number, frame.payload.data() + VOICE_LENGTH);
    if (turnFrames.empty())
        return; // the sentence was built after this turn began
    turnFrames[turn - 1] |= 1u << number;
    constexpr uint32_t everyFrame = ((1u << SUPERFRAME_LENGTH) - 1) & ~1u;
    wholeTurnSent = wholeTurnSent ||
        std::all_of(turnFrames.begin(), turnFrames.end(), [](uint32_t bits) { return bits == everyFrame; });
}

void PositionOverlay::layTextOver(VoiceFrame& frame, unsigned number, bool superframeBegins)
{
    if (textOverlay) {
        textOverlay->layOver(frame);
        return;
    }
    if (superframeBegins) {
        textDecided = false;
        blockStart = -1;
    }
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
    else
        dropRecordedGps(number, slowData);
}

// A block's kind is in its first half, an odd frame: a GPS block becomes filler,
// and so does a second half whose first did not come, since its kind is unknown.
void PositionOverlay::dropRecordedGps(unsigned number, uint8_t* slowData)
{
    if (number % 2 == 1) {
        uint8_t first[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
        scrambleSlowData(first);
        gpsBlock = (first[0] & SLOW_DATA_KIND_MASK) == GPS_BLOCK_KIND;
        blockStart = static_cast<int>(number);
    } else if (blockStart + 1 != static_cast<int>(number)) {
        gpsBlock = true;
    }
    if (!gpsBlock)
        return;
    std::fill_n(slowData, SLOW_DATA_LENGTH, SLOW_DATA_FILLER);
    scrambleSlowData(slowData);
}

} // namespace dstar
