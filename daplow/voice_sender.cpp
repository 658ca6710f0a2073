/*
 * Supplies a StreamSender with a header and then frames, through two callbacks that draw on the
 * input sequence. The header comes first because the position sentence is built from its callsign;
 * after that each frame is changed in place by at most one overlay.
 */
#include "daplow/voice_sender.h"

#include <utility>

#include "daplow/input_sequence.h"
#include "link/socket_platform.h"

namespace dstar {

VoiceSender::VoiceSender(const wxString& callsign, InputSequence& inputSequence,
                         std::unique_ptr<TextOverlay> textOverlay,
                         std::unique_ptr<PositionOverlay> positionOverlay)
    : streamSender(callsign), inputSequence(inputSequence), textOverlay(std::move(textOverlay)),
      positionOverlay(std::move(positionOverlay))
{
}

bool VoiceSender::run()
{
    // A refused header has been logged by the reader.
    return streamSender.run([this] { return startStream(); }, [this] { return nextFrame(); });
}

std::unique_ptr<StreamHeader> VoiceSender::startStream()
{
    std::unique_ptr<StreamHeader> header = inputSequence.takeHeader();
    // The sentence's time is the stream's start.
    if (header && positionOverlay)
        positionOverlay->start(header->myCall, realtimeNowNs() / 1000000000);
    // Null when the header was refused; the position overlay has then not been started.
    return header;
}

std::unique_ptr<VoiceFrame> VoiceSender::nextFrame()
{
    std::unique_ptr<VoiceFrame> frame = inputSequence.next();
    if (!frame)
        return nullptr;
    // With both overlays given, textOverlay is not used here.
    if (positionOverlay)
        positionOverlay->layOver(*frame);
    else if (textOverlay)
        textOverlay->layOver(*frame);
    return frame;
}

} // namespace dstar
