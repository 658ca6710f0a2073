#include "skerrin/text_sender.h"

#include <algorithm>

#include "link/callsign.h"

namespace dstar {

namespace {
constexpr char YOUR_CALL[] = "CQCQCQ  ";
constexpr char MY_SUFFIX[] = "INFO";
} // namespace

TextSender::TextSender(const wxString& callsign, const wxString& message)
    : streamSender(callsign), callsign(callsign)
{
    encoder.setText(message);
}

bool TextSender::run()
{
    return streamSender.run([this] { return header(); }, [this] { return nextFrame(); }, SUPERFRAME_LENGTH);
}

std::unique_ptr<StreamHeader> TextSender::header() const
{
    std::unique_ptr<StreamHeader> header(new StreamHeader);
    fillCallsignField(header->myCall, callsign);
    fillCallsignField(header->mySuffix, MY_SUFFIX);
    fillCallsignField(header->yourCall, YOUR_CALL);
    return header;
}

std::unique_ptr<VoiceFrame> TextSender::nextFrame()
{
    if (framesMade == SUPERFRAME_LENGTH)
        return nullptr;
    std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
    std::copy(VOICE_SILENCE.begin(), VOICE_SILENCE.end(), frame->payload.begin());
    encoder.slowDataOfFrame(framesMade, frame->payload.data() + VOICE_LENGTH);
    frame->sequence = static_cast<uint8_t>(framesMade);
    ++framesMade;
    return frame;
}

} // namespace dstar
