#include "daplow/voice_sender.h"

#include <utility>

#include "daplow/recording_sequence.h"

namespace dstar {

VoiceSender::VoiceSender(const wxString& callsign, RecordingSequence& recordingSequence,
                         std::unique_ptr<TextOverlay> textOverlay)
    : streamSender(callsign), recordingSequence(recordingSequence), textOverlay(std::move(textOverlay))
{
}

bool VoiceSender::run()
{
    // A refused header has been logged by the reader.
    return streamSender.run([this] { return recordingSequence.takeHeader(); },
                            [this] { return nextFrame(); });
}

std::unique_ptr<VoiceFrame> VoiceSender::nextFrame()
{
    std::unique_ptr<VoiceFrame> frame = recordingSequence.next();
    if (!frame)
        return nullptr;
    if (textOverlay)
        textOverlay->layOver(*frame);
    return frame;
}

} // namespace dstar
