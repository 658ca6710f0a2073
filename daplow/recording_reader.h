#ifndef DAPLOW_RECORDING_READER_H
#define DAPLOW_RECORDING_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/ffile.h>
#include <wx/string.h>

#include "daplow/recording_layout.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"

enum RecordType { RECORD_NONE = 0, RECORD_HEADER = 1, RECORD_DATA = 2 };

// Reads DVTOOL recordings one record at a time, as the caller asks: open a file,
// then readRecord, each followed by at most one readHeader (after RECORD_HEADER)
// or readFrame (after RECORD_DATA), then close. One reader serves several files
// in turn, one open at a time. Failures are told by the results alone: the one
// message it logs is the refusal of a header whose check value does not match,
// with a hex dump of the header's bytes.
class RecordingReader {
public:
    RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // True when the file is open and positioned at its first record; false (and no
    // file open) when it cannot be read or does not begin with the magic and the
    // record count. Called only while no file is open.
    bool open(const wxString& fileName);
    // The kind of the next record, read whole; RECORD_NONE at the end of the file, for
    // a record cut short, a body that does not begin with "DSVT", or a length this
    // reader cannot hold. RECORD_NONE ends the reading of a file; the file stays open.
    RecordType readRecord();
    // Null when the last record is not a header record or its check value does not
    // match (FF FF passes unchecked). Payload bytes that a short record lacks are 0.
    std::unique_ptr<StreamHeader> readHeader();
    // Null when the last record is not a data record. Takes the payload's first 12
    // bytes (0 where a short record lacks them) and the sequence byte as recorded.
    std::unique_ptr<VoiceFrame> readFrame();
    void close();

private:
    void reportChecksumFailure(const uint8_t* payload);

    wxFFile file;
    RecordType recordType;
    // The payload of the last record; a short one is followed by 0 up to a header's
    // length. PAYLOAD_CAPACITY bytes on the heap, alone in their block, so that a
    // memory checker sees any byte written past them.
    std::vector<uint8_t> recordPayload;
    uint8_t sequenceByte;
};

// The byte work of the reader, apart from the file.

// The type of a record from the first RECORD_PREFIX_LENGTH bytes of its body, or
// RECORD_NONE when they do not begin with "DSVT".
RecordType recordTypeOf(const uint8_t* prefix);
// Whether a 41-byte header payload carries the check value of its first 39 bytes,
// low byte first, or no check value at all (FF FF).
bool headerCheckValueMatches(const uint8_t* payload);
// A header with the flags, callsigns and suffix of a 41-byte header payload; every
// other field as constructed.
std::unique_ptr<StreamHeader> headerFromPayload(const uint8_t* payload);
// A hex dump, one line per 16 bytes: the offset ("0010:  "), each byte as "4E ",
// padded to 16 bytes, then "   *", the bytes printable in the C locale (others as
// "."), and "*".
std::vector<wxString> hexDumpLines(const uint8_t* bytes, size_t length);

#endif
