#include "daplow/recording_sequence.h"

#include "link/argument_decoder.h"
#include "link/frame_clock.h"
#include "link/socket_platform.h"

namespace dstar {

RecordingSequence::RecordingSequence(const wxArrayString& fileNames, ArgumentDecoder* fileNameDecoder)
    : fileNames(fileNames), index(0), fileNameDecoder(fileNameDecoder), unopened(false), stalled(false),
      following(false)
{
}

bool RecordingSequence::open()
{
    if (fileNames.IsEmpty() || !openFile(0))
        return false;
    if (reader.readRecord() != RECORD_HEADER) {
        reader.close();
        unopenedBecause = "it does not begin with a header record";
        return false;
    }
    header = reader.readHeader();
    return true;
}

void RecordingSequence::follow()
{
    following = true;
}

std::unique_ptr<StreamHeader> RecordingSequence::takeHeader()
{
    return std::move(header);
}

std::unique_ptr<VoiceFrame> RecordingSequence::next()
{
    if (unopened || stalled || index >= fileNames.GetCount())
        return nullptr; // the stream has ended
    const int64_t deadlineNs = monotonicNowNs() + STALL_LIMIT_MS * NS_PER_MS;
    if (!following) {
        reader.waitNoLaterThan(deadlineNs);
        if (reader.readRecord() == RECORD_DATA)
            return reader.readFrame();
    }
    // The current file is spent, or holds a second header: what follows is not read.
    for (;;) {
        if (following) {
            following = false; // the first file, at index 0
        } else {
            if (reader.stalled()) {
                stalled = true;
                return nullptr;
            }
            reader.close();
            ++index;
        }
        if (index >= fileNames.GetCount())
            return nullptr;
        // The open and the head of a pipe are read within the time too: its writer
        // may not have opened it yet.
        if (!openFile(index, deadlineNs)) {
            if (reader.stalled())
                stalled = true;
            else
                unopened = true;
            return nullptr;
        }
        if (std::unique_ptr<VoiceFrame> frame = nextFromNewFile())
            return frame;
    }
}

void RecordingSequence::close()
{
    reader.close();
}

bool RecordingSequence::endedAtUnopenedFile(size_t& position) const
{
    if (!unopened)
        return false;
    position = index;
    return true;
}

bool RecordingSequence::endedAtStalledFile(size_t& position) const
{
    if (!stalled)
        return false;
    position = index;
    return true;
}

bool RecordingSequence::openFile(size_t position, int64_t deadlineNs)
{
    if (fileNameDecoder != nullptr)
        fileNameDecoder->useForFileName(fileNames[position]);
    if (reader.open(fileNames[position], deadlineNs))
        return true;
    unopenedBecause = reader.openFailure();
    return false;
}

// The first frame of a file just opened, after a header it may begin with (verified,
// so that a refusal is logged, and dropped); null when it gives none.
std::unique_ptr<VoiceFrame> RecordingSequence::nextFromNewFile()
{
    RecordType type = reader.readRecord();
    if (type == RECORD_HEADER) {
        reader.readHeader();
        type = reader.readRecord();
    }
    return type == RECORD_DATA ? reader.readFrame() : nullptr;
}

} // namespace dstar
