/*
 * Feeds one fuzzer input through two paths that must agree. The input is cut into pieces, each
 * piece is written to a file in memory and read to its end by a RecordingReader, and what those
 * readings found then bounds what a RecordingSequence over the same files may give. A broken
 * expectation ends the process through abort, while input that is merely refused returns normally.
 * The files in memory are shared by successive calls, so each piece is written before its name is
 * opened.
 */
#include "daplow/fuzz/recording_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <wx/arrstr.h>
#include <wx/log.h>

#include "daplow/recording_reader.h"
#include "daplow/recording_sequence.h"

namespace {

// The smallest record a reader takes: its length field and a body without payload.
constexpr size_t SMALLEST_RECORD = RECORD_LENGTH_SIZE + RECORD_LENGTH_MIN;

// Ends the run as a finding of the fuzzer.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "recording fuzz: %s\n", what);
    std::abort();
}

// Files in memory, made once for the whole run and rewritten for every input, so
// that a fuzzer's millions of inputs neither touch the disk nor use up descriptors.
// Each is opened by name, as a recording given on the command line would be.
class MemoryFiles {
public:
    MemoryFiles()
    {
        for (size_t i = 0; i < MAX_FILES; ++i) {
            handles[i] = ::memfd_create("recording", 0);
            if (handles[i] < 0)
                fail("cannot make a file in memory");
            names.Add(wxString::Format("/proc/self/fd/%d", handles[i]));
        }
    }
    ~MemoryFiles()
    {
        for (int handle : handles)
            ::close(handle);
    }
    // A copy would close the same descriptors a second time.
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    void write(size_t index, const uint8_t* data, size_t size)
    {
        // Emptying first keeps the tail of a longer earlier input from staying behind a shorter
        // one.
        if (::ftruncate(handles[index], 0) != 0)
            fail("cannot empty a file in memory");
        // pwrite may take fewer bytes than asked, so the loop goes on from the offset reached; a
        // size of 0 writes nothing.
        for (size_t done = 0; done < size;) {
            const ssize_t written = ::pwrite(handles[index], data + done, size - done, off_t(done));
            if (written <= 0)
                fail("cannot write a file in memory");
            done += size_t(written);
        }
    }
    wxString name(size_t index) const { return names[index]; }

private:
    int handles[MAX_FILES];
    wxArrayString names;
};

// A view into the fuzzer's input, valid only as long as that input is.
struct Piece {
    const uint8_t* data;
    size_t size;
};

// Gives at least one piece and at most MAX_FILES: an input without a separator, even an empty one,
// is one piece. Once MAX_FILES - 1 pieces are cut, the rest stays whole, with any separators left
// in it.
std::vector<Piece> cutAtSeparators(const uint8_t* data, size_t size)
{
    std::vector<Piece> pieces;
    const uint8_t* end = data + size;
    const uint8_t* start = data;
    while (pieces.size() + 1 < MAX_FILES) {
        const uint8_t* found =
            std::search(start, end, FILE_SEPARATOR, FILE_SEPARATOR + FILE_SEPARATOR_LENGTH);
        if (found == end)
            break;
        pieces.push_back({start, size_t(found - start)});
        start = found + FILE_SEPARATOR_LENGTH;
    }
    pieces.push_back({start, size_t(end - start)});
    return pieces;
}

// What one reader finds in one file, read to its end.
struct FileReading {
    bool opened = false;
    RecordType firstRecord = RECORD_NONE;
    bool firstHeaderAccepted = false;
    size_t dataRecords = 0;
};

FileReading readWhole(const wxString& name, size_t size)
{
    FileReading reading;
    RecordingReader reader;
    reading.opened = reader.open(name);
    if (!reading.opened)
        return reading;
    size_t records = 0;
    for (RecordType type = reader.readRecord(); type != RECORD_NONE; type = reader.readRecord()) {
        if (records == 0)
            reading.firstRecord = type;
        ++records;
        // Also stops a reader that never comes to an end: a file the size of two smallest records
        // may give two, and a third fails here.
        if (records * SMALLEST_RECORD > size)
            fail("the reader gave more records than the file can hold");
        if (type == RECORD_HEADER) {
            const bool accepted = reader.readHeader() != nullptr;
            if (records == 1)
                reading.firstHeaderAccepted = accepted;
        } else {
            if (!reader.readFrame())
                fail("a data record gave no frame");
            ++reading.dataRecords;
        }
    }
    reader.close();
    return reading;
}

} // namespace

void fuzzRecordings(const uint8_t* data, size_t size)
{
    static MemoryFiles files;
    wxLogNull quiet; // refused headers are logged with a dump: formatted, not printed

    const std::vector<Piece> pieces = cutAtSeparators(data, size);
    wxArrayString names;
    size_t dataRecords = 0;
    FileReading first;
    for (size_t i = 0; i < pieces.size(); ++i) {
        files.write(i, pieces[i].data, pieces[i].size);
        names.Add(files.name(i));
        const FileReading reading = readWhole(files.name(i), pieces[i].size);
        if (i == 0)
            first = reading;
        dataRecords += reading.dataRecords;
    }

    RecordingSequence sequence(names);
    const bool opened = sequence.open();
    // A first file whose header is refused still has to open, since only the type of its first
    // record counts here.
    if (opened != (first.opened && first.firstRecord == RECORD_HEADER))
        fail("the sequence and the reader disagree on whether the first file opens");
    if (!opened)
        return;
    if ((sequence.takeHeader() != nullptr) != first.firstHeaderAccepted)
        fail("the sequence and the reader disagree on the first header");
    size_t frames = 0;
    while (sequence.next()) {
        // An upper bound only: a sequence that gives fewer frames than the readers counted is no
        // finding.
        if (++frames > dataRecords)
            fail("the sequence gave more frames than the files hold");
    }
    if (sequence.next())
        fail("the sequence gave a frame after its end");
    size_t unopened = 0;
    // Index 0 is ruled out because the sequence has already opened that file.
    if (sequence.endedAtUnopenedFile(unopened) && (unopened == 0 || unopened >= names.size()))
        fail("the sequence ended at a file that is not a later one of the list");
    sequence.close();
}
