/*
 * Turns records, fed in file order, into what is played: a header with its checksum verdict, a
 * voice frame, or a stop. The first stop is kept in ended and endedBy, and later calls repeat it
 * whatever record they get.
 */
#include "recording/replay.h"

#include <algorithm>

namespace dstar {

namespace {

// The first N bytes of the record's body, 0 past its end.
template <size_t N>
void takeBody(const RecordRead& record, std::array<uint8_t, N>& bytes)
{
    bytes.fill(0);
    std::copy(record.body, record.body + std::min(record.bodyLength, N), bytes.begin());
}

} // namespace

Replay::Replay() : played(0), firstStreamId(0), ended(false), endedBy(RecordingStop::END_OF_FILE)
{
}

PlayedRecord Replay::play(const RecordRead& record)
{
    PlayedRecord result;
    result.record = record;
    if (!ended && record.type == RECORD_HEADER && played > 0) {
        ended = true;
        endedBy = RecordingStop::SECOND_HEADER;
    } else if (!ended && record.type == RECORD_NONE) {
        ended = true;
        endedBy = record.stop;
    }
    if (ended) {
        result.stop = endedBy;
        return result;
    }

    // The body points into the packet, so stepping back over the prefix reaches the packet's
    // start, where the identifier is read from.
    if (played == 0)
        firstStreamId = packetStreamId(record.body - RECORD_PREFIX_LENGTH);
    ++played;
    if (record.type == RECORD_HEADER) {
        result.type = RECORD_HEADER;
        takeBody(record, result.headerFields);
        result.checksum = checksumVerdictOf(result.headerFields.data());
        result.headerAccepted = result.checksum != ChecksumVerdict::BAD;
        result.header.reset(new StreamHeader);
        readHeaderFields(result.headerFields.data(), *result.header);
        return result;
    }
    result.type = RECORD_DATA;
    result.frame.reset(new VoiceFrame);
    takeBody(record, result.frame->payload);
    result.frame->sequence = record.sequence & uint8_t(~END_OF_STREAM_FLAG);
    // Tests the record's own sequence byte, as the frame's copy has lost the flag: 0x54 became
    // 0x14, frame 20. Only the 9 voice bytes are compared, not the slow data.
    result.endPattern = (record.sequence & END_OF_STREAM_FLAG) != 0 &&
        std::equal(END_PATTERN.begin(), END_PATTERN.begin() + VOICE_LENGTH, result.frame->payload.begin());
    return result;
}

} // namespace dstar
