#include "dsvtdump/stream_report.h"

#include <algorithm>

#include "link/frame_clock.h"
#include "link/voice_frame.h"

namespace dstar {

static_assert(AMBE_FRAME_BYTES == VOICE_LENGTH, "a frame's voice bytes are what the decoder takes");

namespace {

// The sentence of one run of GPS data. The library reads a sentence to its
// carriage return; where the run ends within one, the run is read again with a
// carriage return put at its end, which finds where the sentence begins.
SentenceFound sentenceOf(const std::string& run)
{
    SentenceFound found;
    if (run.empty())
        return found;
    found.reading = readDprsSentence(run);
    if (!found.reading.sentence.empty()) {
        found.found = true;
        found.sentence = found.reading.sentence;
        return found;
    }
    const DprsReading ended = readDprsSentence(run + '\r');
    if (ended.sentence.empty())
        return found; // no sentence begins in the run
    found.found = true;
    found.cut = true;
    found.sentence = ended.sentence.substr(0, ended.sentence.size() - 1);
    return found;
}

// Whether two headers say the same: their flags, callsigns and suffix.
bool sameHeader(const StreamHeader& one, const StreamHeader& other)
{
    return one.flag1 == other.flag1 && one.flag2 == other.flag2 && one.flag3 == other.flag3 &&
        one.myCall == other.myCall && one.mySuffix == other.mySuffix && one.yourCall == other.yourCall &&
        one.rpt1Call == other.rpt1Call && one.rpt2Call == other.rpt2Call;
}

} // namespace

size_t missingFramesBefore(uint8_t previous, uint8_t next)
{
    if (previous >= SUPERFRAME_LENGTH || next >= SUPERFRAME_LENGTH || next == previous)
        return 0;
    return (next + SUPERFRAME_LENGTH - previous - 1) % SUPERFRAME_LENGTH;
}

StreamReport::StreamReport(uint16_t streamId, bool timed)
    : timing(timed), gridStartNs(-1), missingBefore(0), lastWasVoice(true)
{
    known.streamId = streamId;
    known.arrivalTimes = timed;
}

bool StreamReport::add(const uint8_t* bytes, size_t length, int64_t receivedNs)
{
    std::unique_ptr<StreamHeader> header = readHeaderPacket(bytes, length);
    std::unique_ptr<VoiceFrame> frame = header ? nullptr : readVoicePacket(bytes, length);
    if ((!header && !frame) || packetStreamId(bytes) != known.streamId)
        return false;
    if (header)
        addHeader(std::move(header), checksumVerdictOf(bytes + FLAGS_OFFSET), receivedNs);
    else
        addFrame(*frame, receivedNs);
    return true;
}

void StreamReport::addHeader(std::unique_ptr<StreamHeader> header, ChecksumVerdict checksum,
                             int64_t receivedNs)
{
    noteArrival(receivedNs);
    if (!known.header) {
        known.header = std::move(header);
        known.checksum = checksum;
        ++known.headerCopies;
    } else if (sameHeader(*header, *known.header)) {
        ++known.headerCopies;
    } else {
        // A header of its own, not a copy: the latest is kept, for its report.
        if (!known.changedHeader || !sameHeader(*header, *known.changedHeader))
            known.changedAfterFrames = known.frames;
        known.changedHeader = std::move(header);
        known.changedChecksum = checksum;
        ++known.changedCopies;
    }
    if (known.frames == 0 && timing)
        gridStartNs = receivedNs;
}

void StreamReport::addFrame(const VoiceFrame& frame, int64_t receivedNs, bool voice)
{
    noteArrival(receivedNs);
    const uint8_t number = frame.sequence & FRAME_NUMBER_MASK;
    if (frame.sequence & END_OF_STREAM_FLAG) {
        known.ended = true;
        known.endSequence = frame.sequence;
        return;
    }
    // Slots lost before a frame that is no voice (an end pattern) stay owed to
    // the next frame of voice, so that its samples keep their place in time.
    if (lastWasVoice)
        missingBefore = 0;
    if (known.frames == 0) {
        known.firstSequence = frame.sequence;
    } else {
        const uint8_t previous = known.lastSequence & FRAME_NUMBER_MASK;
        if (number != (previous + 1) % SUPERFRAME_LENGTH)
            ++known.sequenceErrors;
        const size_t missing = missingFramesBefore(previous, number);
        missingBefore += missing;
        known.missingFrames += missing;
    }
    lastWasVoice = voice;
    known.lastSequence = frame.sequence;

    if (gridStartNs >= 0) {
        const int64_t lateness = receivedNs - (gridStartNs + FRAME_PERIOD_NS * int64_t(known.frames + 1));
        known.timed = true;
        known.maximumLatenessNs = known.frames == 0 ? lateness : std::max(known.maximumLatenessNs, lateness);
        known.totalLatenessNs += lateness;
    }
    ++known.frames;

    uint8_t slow[SLOW_DATA_LENGTH];
    std::copy(frame.payload.begin() + VOICE_LENGTH, frame.payload.end(), slow);
    decoder.addFrame(number, slow);
    if (voice)
        decodeVoice(frame);
}

void StreamReport::decodeVoice(const VoiceFrame& frame)
{
    if (!voiceDecoder) {
        voiceDecoder.reset(new VoiceDecoder);
        decoded.reset(new DecodedVoiceFrame);
    }
    voiceDecoder->decode(frame.payload.data(), decoded.get());
    ++known.voiceFrames;
    known.correctedBits += size_t(std::max(0, decoded->correctedBits));
    if (decoded->uncorrectable)
        ++known.uncorrectableFrames;
}

void StreamReport::noteArrival(int64_t receivedNs)
{
    if (known.headerCopies == 0 && known.frames == 0 && !known.ended)
        known.firstNs = receivedNs;
    known.lastNs = receivedNs;
}

SentenceFound StreamReport::sentence() const
{
    // A receiver takes the run that no text superframe closed as complete when the
    // stream ends, and it is the latest: it is shown when it reads as a position.
    // But a replay or a stream cut off may end within a sentence, or a damaged one
    // may follow a whole one; that must not hide the position the closed run gave,
    // so the closed run comes next, whatever it says. The open run's failure is
    // shown only where no closed run holds a sentence.
    SentenceFound open = sentenceOf(decoder.openGpsData());
    if (open.reading.report)
        return open;
    SentenceFound closed = sentenceOf(decoder.gpsData());
    if (closed.found)
        return closed;
    return open;
}

} // namespace dstar
