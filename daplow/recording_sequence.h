#ifndef DAPLOW_RECORDING_SEQUENCE_H
#define DAPLOW_RECORDING_SEQUENCE_H

#include <cstddef>
#include <memory>
#include <string>

#include <wx/arrstr.h>

#include "daplow/recording_file_reader.h"

namespace dstar {

class ArgumentDecoder;

// Several DVTOOL recordings, in play order, as one source: the first file's header,
// then the frames of every file. Files are opened one at a time, when the one before
// is spent; the headers of later files are verified and dropped. A later file that
// yields no frame is passed over; one that cannot be opened ends the stream there.
class RecordingSequence {
public:
    // fileNameDecoder, when given, is the decoder that read the names off the command
    // line: each name is then opened as the bytes it came from. It must outlive the
    // sequence.
    explicit RecordingSequence(const wxArrayString& fileNames, ArgumentDecoder* fileNameDecoder = nullptr);
    RecordingSequence(const RecordingSequence&) = delete;
    RecordingSequence& operator=(const RecordingSequence&) = delete;

    // True when the first file is open and its first record is a header record, even
    // one whose check value failed (takeHeader is then null). Called once, first.
    bool open();
    // Why the first file could not be played (open false), or the later one at
    // which the stream ended could not be opened: words that follow the file's
    // name, as RecordingFileReader::openFailure, or "it does not begin with a header
    // record".
    const std::string& openFailure() const { return unopenedBecause; }
    // In place of open, for a sequence that goes on from a stream that something
    // else began: its first file is read as a later file is, when next first
    // needs it (its header, if any, dropped).
    void follow();
    // The first file's header, once; null when it was refused or already taken.
    std::unique_ptr<StreamHeader> takeHeader();
    // How long next may wait for a file's bytes (a pipe whose writer is late):
    // well within the second after which a gateway ends a silent stream, so that
    // the end frame reaches it first.
    static constexpr int64_t STALL_LIMIT_MS = 750;

    // The same header before it is taken, to look at; null when there is none.
    const StreamHeader* firstHeader() const { return header.get(); }

    // The next frame of the stream; null when every file is spent, a later file
    // could not be opened, or the file gave no frame within STALL_LIMIT_MS; and
    // from then on.
    std::unique_ptr<VoiceFrame> next();
    // Closes the file still open, if any.
    void close();

    // After next has returned null: true when the stream ended because the file at
    // index (a position in the list) could not be opened.
    bool endedAtUnopenedFile(size_t& index) const;
    // After next has returned null: true when the stream ended because the file
    // at index gave no frame within STALL_LIMIT_MS (its head too, where it was a
    // later file: a pipe whose writer had not opened it, or was slow to begin).
    bool endedAtStalledFile(size_t& index) const;

private:
    // deadlineNs: as RecordingFileReader::open's.
    bool openFile(size_t position, int64_t deadlineNs = 0);
    std::unique_ptr<VoiceFrame> nextFromNewFile();

    wxArrayString fileNames;
    std::unique_ptr<StreamHeader> header;
    size_t index;
    RecordingFileReader reader;
    ArgumentDecoder* fileNameDecoder;
    bool unopened;  // the file at index could not be opened: the stream has ended
    bool stalled;   // the file at index gave no frame in time: the stream has ended
    bool following; // follow was called and the first file is not open yet
    std::string unopenedBecause;
};

} // namespace dstar

#endif
