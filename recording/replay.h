#ifndef RECORDING_REPLAY_H
#define RECORDING_REPLAY_H

// What daplow plays of the records of one recording file, for daplow and for
// dsvtdump -r alike, so that the two read a file the same way: the file's first
// record may be its header; a header record anywhere later ends the file
// (SECOND_HEADER), and so does any record that cannot be read. The recorded
// stream identifiers are not played: daplow draws its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"

namespace dstar {

// A record as played. Its type: RECORD_HEADER for the file's first record, a
// header; RECORD_DATA for a data record; RECORD_NONE where the file's play ends.
struct PlayedRecord {
    RecordType type = RECORD_NONE;
    RecordingStop stop = RecordingStop::END_OF_FILE; // RECORD_NONE: why
    RecordRead record;                               // as read
    // RECORD_HEADER: its fields as played (the record's body, 0 past its end), their
    // checksum's verdict, whether daplow plays it (only when the checksum matches
    // or is none, FF FF), and the header they make (flags, callsigns and suffix;
    // every other field as constructed).
    std::array<uint8_t, HEADER_FIELDS_LENGTH> headerFields = {};
    ChecksumVerdict checksum = ChecksumVerdict::NONE;
    bool headerAccepted = false;
    std::unique_ptr<StreamHeader> header;
    // RECORD_DATA (a record of any type but the header's): the frame played, the
    // first 12 bytes of its body (0 where it has fewer) and its sequence byte with
    // the end-of-stream flag cleared, since daplow sends an end frame of its own;
    // every other field as constructed.
    std::unique_ptr<VoiceFrame> frame;
    // RECORD_DATA: the record is a stream's end (its end-of-stream flag set)
    // and its voice bytes are the end pattern's, which are no voice: played,
    // but not decoded.
    bool endPattern = false;
};

// The play of one file: fed its records in order, as read, until it gives
// RECORD_NONE; after that it gives RECORD_NONE again. One Replay per file.
class Replay {
public:
    Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    PlayedRecord play(const RecordRead& record);

    // The records played so far, the header included.
    size_t recordsPlayed() const { return played; }
    // The stream identifier the file's first record carries, once one was played.
    uint16_t recordedStreamId() const { return firstStreamId; }

private:
    size_t played;
    uint16_t firstStreamId;
    bool ended;
    RecordingStop endedBy;
};

} // namespace dstar

#endif
