#include "daplow/voice_sender.h"

#include <utility>

#include "daplow/recording_sequence.h"
#include "link/socket_platform.h"

namespace dstar {

VoiceSender::VoiceSender(const wxString& callsign, RecordingSequence& recordingSequence,
                         std::unique_ptr<TextOverlay> textOverlay,
                         std::unique_ptr<PositionOverlay> positionOverlay)
    : streamSender(callsign), recordingSequence(recordingSequence), textOverlay(std::move(textOverlay)),
      positionOverlay(std::move(positionOverlay))
{
}

bool VoiceSender::run()
{
    // A refused header has been logged by the reader.
    return streamSender.run(
        [this] {
            std::unique_ptr<StreamHeader> header = recordingSequence.takeHeader();
            // The sentence's time is the stream's start.
            if (header && positionOverlay)
                positionOverlay->start(header->myCall, realtimeNowNs() / 1000000000);
            return header;
        },
        [this] { return nextFrame(); });
}

std::unique_ptr<VoiceFrame> VoiceSender::nextFrame()
{
    std::unique_ptr<VoiceFrame> frame = recordingSequence.next();
    if (!frame)
        return nullptr;
    if (positionOverlay)
        positionOverlay->layOver(*frame);
    else if (textOverlay)
        textOverlay->layOver(*frame);
    return frame;
}

} // namespace dstar
