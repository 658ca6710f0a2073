#ifndef DAPLOW_RECORDING_READER_H
#define DAPLOW_RECORDING_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/ffile.h>
#include <wx/string.h>

#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "recording/record_reader.h"

namespace dstar {

// Reads DVTOOL recordings one record at a time, as the caller asks: open a file,
// then readRecord, each followed by at most one readHeader (after RECORD_HEADER)
// or readFrame (after RECORD_DATA), then close. One reader serves several files
// in turn, one open at a time. What a record is, and where reading stops, is
// readRecordFrom's to say (recording/record_reader.h). Failures are told by the
// results alone: the one message it logs is the refusal of a header whose check
// value does not match, with a hex dump of the header's bytes.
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
    // The last record, its length field included, read with exact reads as the
    // caller asks. Its payload (up to PAYLOAD_CAPACITY bytes) ends the block on the
    // heap, so that a memory checker sees any byte written past it; a short one is
    // followed by 0 up to a header's length.
    std::vector<uint8_t> recordBytes;
    const uint8_t* payload() const;
    uint8_t sequenceByte;
};

// The byte work of the reader, apart from the file.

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

} // namespace dstar

#endif
