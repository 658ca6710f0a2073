/*
 * Pulls records from a byte source into one reused buffer, asking the parser after each read how
 * many bytes the record needs. readHead has to succeed first, as the stream starts out stopped.
 */
#include "recording/record_stream.h"

#include <utility>

namespace dstar {

RecordStream::RecordStream(Source source)
    : source(std::move(source)), buffer(RECORD_LENGTH_SIZE + RECORD_LENGTH_MAX), offset(0), nextOffset(0),
      stopped(true)
{
}

bool RecordStream::readHead(uint32_t& recordCount)
{
    uint8_t head[RECORDING_HEAD_LENGTH];
    const size_t arrived = source(head, RECORDING_HEAD_LENGTH);
    offset = nextOffset = arrived;
    stopped = !readRecordingHead(head, arrived, recordCount);
    stop = RecordRead();
    return !stopped;
}

RecordRead RecordStream::readRecord()
{
    offset = nextOffset;
    if (stopped)
        return stop;
    // The length field, the packet up to its body, the body.
    uint8_t* const bytes = buffer.data();
    size_t available = 0;
    // For a 56-byte header packet the reads are 2, 15 and 41 bytes.
    for (size_t needed; (needed = recordBytesNeeded(bytes, available)) > available;) {
        available += source(bytes + available, needed - available);
        if (available < needed)
            break;
    }
    const RecordRead record = readRecordFrom(bytes, available);
    if (record.type == RECORD_NONE) {
        stopped = true;
        stop = record;
    } else {
        // offset itself moves at the next call, so recordOffset still names this record.
        nextOffset = offset + record.size;
    }
    return record;
}

} // namespace dstar
