#ifndef DAPLOW_POSITION_OVERLAY_H
#define DAPLOW_POSITION_OVERLAY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "daplow/text_overlay.h"
#include "link/packet_layout.h"
#include "slow_data/gps_encoder.h"
#include "slow_data/position.h"
#include "slow_data/slow_data_encoder.h"

namespace dstar {

class VoiceFrame;

// Lays a station's D-PRS sentence over replayed frames in turns with text, so that
// radios and maps show where the station is while the recording plays: a
// superframe of text, then the sentence's superframes, then text again, and so on.
// The sync frame, numbers above 20 and the voice bytes keep what was recorded.
class PositionOverlay {
public:
    // textOverlay: the message of the text superframes; null for the recorded slow data.
    PositionOverlay(const StationPosition& station, std::unique_ptr<TextOverlay> textOverlay);

    // Builds the sentence from the stream header's MY callsign as sent, at utcSeconds
    // (the time the stream starts). Called once, before the first frame is laid over;
    // until then frames get the text superframes' slow data only.
    void start(const std::array<uint8_t, CALLSIGN_LENGTH>& myCall, int64_t utcSeconds);

    // Superframes are told apart by the frames' own numbers (a new one begins where
    // a number 0 to 20 is not above the one before), and frames 1 to 20 are laid
    // over as by their number. A text superframe carries the text overlay's
    // message, or else its recorded slow data where that begins with a text or
    // header block (without its GPS blocks: the sentence is the stream's only GPS
    // data) and blank text where it does not, so that the sentence before it is
    // still closed.
    void layOver(VoiceFrame& frame);

    bool started() const { return sentence != nullptr; }
    // Whether the sentence has gone out whole: in one turn, every frame 1 to 20 of
    // each of its superframes. False before start.
    bool sentenceSent() const { return wholeTurnSent; }
    // The fewest frames that carry it whole: a superframe of text, then the
    // sentence's, 21 frames each (after start).
    size_t framesNeeded() const;
    size_t framesLaidOver() const { return framesSeen; }

private:
    void layTextOver(VoiceFrame& frame, unsigned number, bool superframeBegins);
    void dropRecordedGps(unsigned number, uint8_t* slowData);

    StationPosition station;
    std::unique_ptr<TextOverlay> textOverlay;
    std::unique_ptr<GpsEncoder> sentence;
    SlowDataEncoder blankText;
    size_t superframe = 0;    // of the replay, from the first frame laid over
    int lastNumber = -1;      // of the last frame 0 to 20 laid over, -1 before the first
    bool textDecided = false; // whether this text superframe's kind is known yet
    bool writeBlankText = false;
    int blockStart = -1;              // the number of the frame that began the block in progress, -1 for none
    bool gpsBlock = false;            // whether that block is dropped
    std::vector<uint32_t> turnFrames; // of this turn's sentence superframes: a bit for each frame laid over
    bool wholeTurnSent = false;
    size_t framesSeen = 0;
};

} // namespace dstar

#endif
