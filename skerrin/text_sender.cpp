/*
 * Turns a message, and a position if there is one, into a stream that StreamSender draws through
 * two callbacks. The constructor settles the frame count, startStream builds the sentence with the
 * current time, and nextFrame chooses text or sentence by superframe. framesMade is not reset, so
 * one object yields one stream.
 */
#include "skerrin/text_sender.h"

#include <algorithm>
#include <utility>

#include "link/own_header.h"
#include "link/socket_platform.h"
#include "slow_data/dprs_sentence.h"

namespace dstar {

TextSender::TextSender(const wxString& callsign, const wxString& message,
                       std::unique_ptr<StationPosition> station)
    : streamSender(callsign), callsign(callsign), station(std::move(station)), frameCount(SUPERFRAME_LENGTH)
{
    encoder.setText(message);
    // The parameter of the same name is null after the move, so the test needs the member.
    if (this->station) {
        // The time of day has a fixed width, so the sentence's length, and the
        // stream's, is known before the stream starts.
        const GpsEncoder sized(buildDprsSentence(*this->station, header()->myCall, 0));
        // The two extra superframes are the text before and after: a sentence of 3 superframes
        // makes 5 * SUPERFRAME_LENGTH frames.
        frameCount = (sized.superframeCount() + 2) * SUPERFRAME_LENGTH;
    }
}

bool TextSender::run()
{
    return streamSender.run([this] { return startStream(); }, [this] { return nextFrame(); }, frameCount);
}

std::unique_ptr<StreamHeader> TextSender::header() const
{
    return ownHeader(callsign);
}

std::unique_ptr<StreamHeader> TextSender::startStream()
{
    std::unique_ptr<StreamHeader> streamHeader = header();
    if (station)
        sentence = std::make_unique<GpsEncoder>(
            buildDprsSentence(*station, streamHeader->myCall, realtimeNowNs() / 1000000000));
    return streamHeader;
}

std::unique_ptr<VoiceFrame> TextSender::nextFrame()
{
    if (framesMade == frameCount)
        return nullptr;
    // With a sentence of 3 superframes, 0 and 4 take the text and 1 to 3 take the sentence's parts
    // 0 to 2.
    const size_t superframe = framesMade / SUPERFRAME_LENGTH;
    const unsigned number = static_cast<unsigned>(framesMade % SUPERFRAME_LENGTH);
    std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
    std::copy(VOICE_SILENCE.begin(), VOICE_SILENCE.end(), frame->payload.begin());
    uint8_t* slowData = frame->payload.data() + VOICE_LENGTH;
    // The sentence's superframes lie between the first and the last, which carry the text.
    if (sentence && superframe >= 1 && superframe <= sentence->superframeCount())
        sentence->slowDataOfFrame(superframe - 1, number, slowData);
    else
        encoder.slowDataOfFrame(number, slowData);
    frame->sequence = static_cast<uint8_t>(number);
    ++framesMade;
    return frame;
}

} // namespace dstar
