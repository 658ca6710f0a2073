#ifndef RECORDING_RECORD_STREAM_H
#define RECORDING_RECORD_STREAM_H

// Reads a recording's records one at a time from a source of bytes (a file, a
// pipe), with exact reads of what each record needs and never beyond it, so that
// it holds one record at most, whatever the recording's size. What a record is
// stays readRecordFrom's to say. The source is the caller's: this reads no file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "recording/record_parser.h"

namespace dstar {

class RecordStream {
public:
    // Reads up to length bytes into buffer and gives how many arrived: fewer only
    // at the end of the bytes, or when reading them failed.
    using Source = std::function<size_t(uint8_t* buffer, size_t length)>;

    explicit RecordStream(Source source);
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Reads the head; false when the source does not begin with the magic and a
    // record count. A new file of the same source starts with readHead again.
    bool readHead(uint32_t& recordCount);
    // The next record, or RECORD_NONE and why reading stops; once stopped, the
    // same stop again, without reading the source, until readHead. Its pointers point into this
    // stream's buffer and stay valid until the next call.
    RecordRead readRecord();
    // Where in the source the record last read (or the stop) begins.
    size_t recordOffset() const { return offset; }

private:
    Source source;
    // The last record, its length field included. Its body ends the block on the
    // heap, so that a memory checker sees any byte read past it.
    std::vector<uint8_t> buffer;
    size_t offset;
    size_t nextOffset;
    bool stopped;
    RecordRead stop; // why, once stopped
};

} // namespace dstar

#endif
