#ifndef DAPLOW_RECORDING_FILE_READER_H
#define DAPLOW_RECORDING_FILE_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/string.h>

#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"
#include "recording/record_stream.h"
#include "recording/replay.h"

namespace dstar {

// Reads DVTOOL recording files one record at a time, as the caller asks: open a
// file, then readRecord, each followed by at most one readHeader or readFrame,
// then close; several files in turn, one open at a time. What is played of a
// record is the recording library's to say (recording/replay.h). Failures are
// told by the results alone.
class RecordingFileReader {
public:
    RecordingFileReader();
    RecordingFileReader(const RecordingFileReader&) = delete;
    RecordingFileReader& operator=(const RecordingFileReader&) = delete;

    // True when the file is open and positioned at its first record; false (and no
    // file open) when it cannot be read or does not begin with the magic and the
    // record count, with openFailure saying why. Called only while no file is open.
    // With a deadline (as waitNoLaterThan's), a pipe is opened without waiting for
    // its writer, and its head is read no later than then: stalled is true where
    // it came too late.
    bool open(const wxString& fileName, int64_t deadlineNs = 0);
    // Why the last open failed, as words that follow the file's name: the system's
    // ("No such file or directory"), "it is a folder", or "it is not a DVTOOL
    // recording".
    const std::string& openFailure() const { return unopenedBecause; }
    // The kind of the next record, read whole; RECORD_NONE where the play of the
    // file ends: at its end, a record cut short, a packet that does not begin with
    // "DSVT", a length this reader cannot hold, or a header after the first
    // record. RECORD_NONE ends the reading of a file; the file stays open.
    RecordType readRecord();
    // Null when the last record is not a header record or its checksum does not
    // match (FF FF passes unchecked). Field bytes that a short record lacks are 0.
    // A refused header is the one message the reader logs, with a hex dump of its
    // fields.
    std::unique_ptr<StreamHeader> readHeader();
    // From now on, a read that waits (a pipe whose writer is late) waits no later
    // than deadlineNs on the monotonic clock (monotonicNowNs); 0 for no limit,
    // as after open. A read that reaches it ends the file's play, and stalled is
    // then true until the next open.
    void waitNoLaterThan(int64_t deadlineNs) { deadline = deadlineNs; }
    bool stalled() const { return late; }
    // Null when the last record is not a data record. Takes the body's first 12
    // bytes (0 where a short record lacks them) and the sequence byte, its
    // end-of-stream flag cleared.
    std::unique_ptr<VoiceFrame> readFrame();
    void close();

private:
    size_t readUpTo(uint8_t* buffer, size_t length);
    void reportChecksumFailure(const uint8_t* fields);

    wxFFile file;
    RecordStream records;
    std::unique_ptr<Replay> replay; // of the file open
    PlayedRecord last;
    std::string unopenedBecause;
    int64_t deadline = 0;
    bool late = false;
};

// The byte work of the reader, apart from the file.

// A hex dump, one line per 16 bytes: the offset ("0010:  "), each byte as "4E ",
// padded to 16 bytes, then "   *", the bytes printable in the C locale (others as
// "."), and "*".
std::vector<wxString> hexDumpLines(const uint8_t* bytes, size_t length);

} // namespace dstar

#endif
