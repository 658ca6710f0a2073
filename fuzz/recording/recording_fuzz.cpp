#include "fuzz/recording/recording_fuzz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <wx/arrstr.h>
#include <wx/log.h>

#include "daplow/recording_file_reader.h"
#include "daplow/recording_sequence.h"
#include "dsvtdump/parameter_line.h"
#include "dsvtdump/recording_inspector.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/voice_writer.h"
#include "recording/record_parser.h"
#include "recording/replay.h"
#include "testing/wav_contents.h"

namespace dstar {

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
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    void write(size_t index, const uint8_t* data, size_t size)
    {
        if (::ftruncate(handles[index], 0) != 0)
            fail("cannot empty a file in memory");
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

struct Piece {
    const uint8_t* data;
    size_t size;
};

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

// A frame as the tests compare it: the sequence byte, then the payload.
std::string frameBytes(const VoiceFrame& frame)
{
    std::string bytes(1, char(frame.sequence));
    bytes.append(frame.payload.begin(), frame.payload.end());
    return bytes;
}

// What one reader finds in one file, read to its end.
struct FileReading {
    bool opened = false;
    RecordType firstRecord = RECORD_NONE;
    bool firstHeaderAccepted = false;
    // The frames of the data records after the header the file may begin with, up
    // to where its play ends: what a sequence plays of the file.
    std::vector<std::string> leadingFrames;
};

// What is played of a file's records as the reader of records from bytes finds
// them in memory: what the file reader must find too, one exact read at a time.
// Each frame is checked against its record: the body's first 12 bytes, 0 past
// its end, and the sequence byte without its end-of-stream flag.
// The frames a file plays, from its bytes alone; records: how many records were
// played; endPatterns (if given): how many of the frames were a stream's end
// pattern, played but no voice.
std::vector<std::string> playedInMemory(const Piece& piece, size_t& records, size_t* endPatterns = nullptr)
{
    std::vector<std::string> frames;
    records = 0;
    if (endPatterns != nullptr)
        *endPatterns = 0;
    uint32_t count = 0;
    if (!readRecordingHead(piece.data, piece.size, count))
        return frames;
    Replay replay;
    for (size_t offset = RECORDING_HEAD_LENGTH;; ++records) {
        const RecordRead record = readRecordFrom(piece.data + offset, piece.size - offset);
        const PlayedRecord played = replay.play(record);
        if (played.type == RECORD_NONE)
            return frames;
        if (played.type == RECORD_DATA) {
            std::string expected(1, char(record.sequence & ~END_OF_STREAM_FLAG));
            for (size_t i = 0; i < PAYLOAD_LENGTH; ++i)
                expected += i < record.bodyLength ? char(record.body[i]) : '\0';
            if (frameBytes(*played.frame) != expected)
                fail("a played frame is not its record's body and sequence byte");
            frames.push_back(expected);
            if (endPatterns != nullptr && played.endPattern)
                ++*endPatterns;
        }
        offset += record.size;
    }
}

FileReading readWhole(const wxString& name, const Piece& piece)
{
    const size_t size = piece.size;
    FileReading reading;
    RecordingFileReader reader;
    reading.opened = reader.open(name);
    if (!reading.opened)
        return reading;
    size_t records = 0;
    for (RecordType type = reader.readRecord(); type != RECORD_NONE; type = reader.readRecord()) {
        ++records;
        if (RECORDING_HEAD_LENGTH + records * SMALLEST_RECORD > size)
            fail("the reader gave more records than the file can hold");
        if (records == 1)
            reading.firstRecord = type;
        if (type == RECORD_HEADER) {
            if (records != 1)
                fail("the reader gave a header after the first record");
            reading.firstHeaderAccepted = reader.readHeader() != nullptr;
            continue;
        }
        const std::unique_ptr<VoiceFrame> frame = reader.readFrame();
        if (!frame)
            fail("a data record gave no frame");
        reading.leadingFrames.push_back(frameBytes(*frame));
    }
    reader.close();
    size_t inMemory = 0;
    if (playedInMemory(piece, inMemory) != reading.leadingFrames || records != inMemory)
        fail("the file reader and the reader of records from bytes disagree on what is played");
    return reading;
}

bool finite(const VoiceParameters& parameters)
{
    for (const double amplitude : parameters.amplitudes) {
        if (!std::isfinite(amplitude))
            return false;
    }
    return std::isfinite(parameters.f0Hz) && std::isfinite(parameters.gain);
}

// The file as dsvtdump -r -A -P reads it: every frame played but an end
// pattern goes through the voice decoder, whose parameters are finite numbers,
// one a harmonic, and whose WAV file (in memory) holds every frame decoded and
// every slot lost before one.
void checkVoice(const Piece& piece, size_t framesPlayed, size_t endPatterns)
{
    VoiceWriter writer("voice.wav", true);
    VoiceCapture voice;
    writer.name(voice);
    size_t frames = 0;
    size_t slotsWritten = 0; // slots of lost frames, as silence
    const std::unique_ptr<RecordingInspection> inspection = inspectRecording(
        std::vector<uint8_t>(piece.data, piece.data + piece.size), [&](const StreamReport& report) {
            const DecodedVoiceFrame* decoded = report.lastVoice();
            if (decoded == nullptr)
                fail("a frame was taken without its voice");
            const VoiceParameters& parameters = decoded->parameters;
            if (parameters.harmonics < 0 || parameters.harmonics > AMBE_MAX_HARMONICS || !finite(parameters))
                fail("a frame's voice parameters are not a finite number a harmonic");
            if (parameterLine(frames, *decoded).find('\n') != std::string::npos)
                fail("a frame's parameter line takes more than a line");
            voice.add(*decoded, report.missingBeforeLast());
            slotsWritten += report.missingBeforeLast();
            std::string error;
            if (voice.full() && !writer.write(voice, error))
                fail("writing a voice file to memory failed");
            ++frames;
        });
    if (!inspection->isRecording) {
        if (frames != 0 || framesPlayed != 0)
            fail("frames were decoded of what is not a recording");
        return;
    }
    const StreamFacts& facts = inspection->report->facts();
    if (frames + endPatterns != framesPlayed || facts.voiceFrames != frames || facts.frames != framesPlayed)
        fail("dsvtdump decoded other frames than are played");
    if (facts.uncorrectableFrames > frames ||
        facts.missingFrames > 19 * (framesPlayed > 0 ? framesPlayed - 1 : 0))
        fail("a recording's voice counts more than its frames hold");
    std::string error;
    if (!writer.finish(voice, error))
        fail("ending a voice file in memory failed");
    WavContents contents;
    if (!readWav(writer.files().at("voice.wav"), contents, error) ||
        contents.sampleRate != VOICE_SAMPLE_RATE || contents.channels != 1 ||
        slotsWritten > facts.missingFrames ||
        contents.samples.size() != (frames + slotsWritten) * VOICE_FRAME_SAMPLES)
        fail("a recording's voice file is not its frames and lost slots at 8 kHz");
    inspection->voiceFile = voice.fileName();
    const std::string text = inspectionText(*inspection, "in.dvtool");
    if ((text.find("\n  voice: ") != std::string::npos) != (frames > 0) ||
        text.find("\n  voice written to voice.wav") == std::string::npos)
        fail("a recording's report says otherwise of its voice");
}

} // namespace

void fuzzRecordings(const uint8_t* data, size_t size)
{
    static MemoryFiles files;
    wxLogNull quiet; // refused headers are logged with a dump: formatted, not printed

    // Each file alone, and from that what the sequence of them must play: the
    // leading frames of every file in turn, up to the first later file that does
    // not open.
    const std::vector<Piece> pieces = cutAtSeparators(data, size);
    wxArrayString names;
    std::vector<FileReading> readings;
    for (size_t i = 0; i < pieces.size(); ++i) {
        files.write(i, pieces[i].data, pieces[i].size);
        names.Add(files.name(i));
        readings.push_back(readWhole(files.name(i), pieces[i]));
        size_t records = 0;
        size_t endPatterns = 0;
        const size_t played = playedInMemory(pieces[i], records, &endPatterns).size();
        checkVoice(pieces[i], played, endPatterns);
    }
    std::vector<std::string> expected;
    bool endsAtUnopened = false;
    size_t unopenedIndex = 0;
    for (size_t i = 0; i < readings.size(); ++i) {
        if (!readings[i].opened && i > 0) {
            endsAtUnopened = true;
            unopenedIndex = i;
            break;
        }
        expected.insert(expected.end(), readings[i].leadingFrames.begin(), readings[i].leadingFrames.end());
    }

    RecordingSequence sequence(names);
    const bool opened = sequence.open();
    if (opened != (readings[0].opened && readings[0].firstRecord == RECORD_HEADER))
        fail("the sequence and the reader disagree on whether the first file opens");
    if (!opened)
        return;
    if ((sequence.takeHeader() != nullptr) != readings[0].firstHeaderAccepted)
        fail("the sequence and the reader disagree on the first header");
    size_t played = 0;
    while (const std::unique_ptr<VoiceFrame> frame = sequence.next()) {
        if (played >= expected.size() || frameBytes(*frame) != expected[played])
            fail("the sequence played another frame than the files hold at that place");
        ++played;
    }
    if (played != expected.size())
        fail("the sequence ended before the last frame of the files");
    if (sequence.next())
        fail("the sequence gave a frame after its end");
    size_t unopened = 0;
    if (sequence.endedAtUnopenedFile(unopened) != endsAtUnopened ||
        (endsAtUnopened && unopened != unopenedIndex))
        fail("the sequence ended elsewhere than at the first later file that does not open");
    sequence.close();
}

} // namespace dstar
