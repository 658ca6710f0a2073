#ifndef RECORDING_RECORD_PARSER_H
#define RECORDING_RECORD_PARSER_H

// Reads the records of a DVTOOL recording from bytes: the one place that decides
// what a record is and why reading stops. A reader of a file asks
// recordBytesNeeded how much to read next, reads exactly that, and hands what
// arrived to readRecordFrom; a reader of a whole file in memory hands it all.

#include <array>
#include <cstddef>
#include <cstdint>

#include "recording/recording_layout.h"

namespace dstar {

// The kind of a record; RECORD_NONE when no record could be read.
enum RecordType { RECORD_NONE = 0, RECORD_HEADER = 1, RECORD_DATA = 2 };

// Why reading a recording stopped.
enum class RecordingStop {
    END_OF_FILE,         // after the last whole record
    CUT_SHORT,           // the file ends inside a record
    LENGTH_OUT_OF_RANGE, // a length field outside RECORD_LENGTH_MIN to RECORD_LENGTH_MAX
    BAD_SIGNATURE,       // a record's packet that does not begin with "DSVT"
    // A header record after the first record: the replayer plays nothing of the
    // file from there on. Told by those that play a file, never by readRecordFrom.
    SECOND_HEADER,
};

// One record as read from bytes; its pointers point into those bytes.
struct RecordRead {
    RecordType type = RECORD_NONE;
    RecordingStop stop = RecordingStop::END_OF_FILE; // why, when type is RECORD_NONE
    size_t size = 0;                                 // the bytes it takes, its length field included
    uint8_t sequence = 0;                            // the packet's sequence byte
    const uint8_t* body = nullptr;                   // the packet after its prefix
    size_t bodyLength = 0;                           // 0 to RECORD_BODY_CAPACITY
    // What stopped reading, for the stops a value makes: the bytes at hand and the
    // length field, once they hold it (CUT_SHORT, LENGTH_OUT_OF_RANGE); the bytes
    // where "DSVT" belongs (BAD_SIGNATURE).
    size_t available = 0;
    size_t lengthField = 0;
    std::array<uint8_t, sizeof PACKET_MAGIC> signatureFound = {};
};

// How many of a record's bytes must be at hand before readRecordFrom can tell what
// it is, given the first `available` of them: the length field, then the packet up
// to its body, then the whole packet. Gives `available` when it can tell already.
size_t recordBytesNeeded(const uint8_t* bytes, size_t available);

// The record that begins at bytes, of which `available` are at hand (all that is
// left of the file, or what recordBytesNeeded asked for). Never reads beyond them.
RecordRead readRecordFrom(const uint8_t* bytes, size_t available);

// Whether bytes begin with a recording's head: the magic and the record count,
// which it gives (big-endian; reading does not rely on it).
bool readRecordingHead(const uint8_t* bytes, size_t available, uint32_t& recordCount);

} // namespace dstar

#endif
