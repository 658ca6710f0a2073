#ifndef DSVTDUMP_CAPTURE_WRITER_H
#define DSVTDUMP_CAPTURE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dsvtdump/numbered_files.h"

namespace dstar {

// A captured stream as a DVTOOL recording that daplow can replay: the head with
// the record count, then one record per packet, its body the packet itself.
std::vector<uint8_t> recordingOf(const std::vector<std::vector<uint8_t>>& packets);

// Unwritten records beyond this are written out while the stream goes on: about
// 5 s of frames, so that a stream of any length holds little memory.
constexpr size_t CAPTURE_CHUNK_BYTES = 8192;

// The recording of one stream as it arrives: its first header copy, then every
// data frame after it, as records (frames before the header are not kept: a
// recording begins with its header). The records not yet written wait here.
class StreamCapture {
public:
    StreamCapture() = default;
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Keeps a header or voice packet of the stream; the end frame is not kept
    // (the replayer adds its own).
    void addHeader(const uint8_t* packet, size_t length);
    void addFrame(const uint8_t* packet, size_t length);

    size_t frames() const { return frameCount; }
    uint32_t records() const { return recordCount; }
    bool full() const { return waiting.size() > CAPTURE_CHUNK_BYTES; }
    // The file it goes to, once the writer has named it (empty before).
    const std::string& fileName() const { return file.name; }

private:
    friend class CaptureWriter;
    void addRecord(const uint8_t* packet, size_t length);

    std::vector<uint8_t> waiting; // records not yet written
    uint32_t recordCount = 0;
    size_t frameCount = 0;
    NumberedFile file; // once made, with its head
};

// Writes captured streams as DVTOOL recordings as they go, to files named after
// the name given to -w (numberedFileName), numbered in the order the streams got
// their header and a first frame (name); or to memory, for the fuzzer and tests.
// A stream that never got a frame gets no file. Failures name the file and the
// system's reason.
class CaptureWriter {
public:
    // inMemory: the recordings go to files() instead of the disk.
    explicit CaptureWriter(const std::string& fileName, bool inMemory = false);
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // False with error (as a failed write says it) when the first or the second
    // file cannot be written: an empty name, a folder, a device or a pipe (whose
    // head cannot be written again), a folder that does not exist or is read-only,
    // a name too long. Probed by opening each, and a file made for it is removed.
    bool usable(std::string& error) const;

    // Gives capture the next file name once it has its header and a frame;
    // nothing before, or once it has one.
    void name(StreamCapture& capture);
    // Writes what capture holds unwritten (making its file first); nothing until
    // it has a frame. False with error saying why.
    bool write(StreamCapture& capture, std::string& error);
    // Writes the rest, and the record count into the head.
    bool finish(StreamCapture& capture, std::string& error);

    // Removes what was written of capture, whose stream is not to be reported; it
    // must not be written again. False with error saying why.
    bool discard(StreamCapture& capture, std::string& error);
    // Removes the file of a finished capture. False with error saying why.
    bool discard(const std::string& fileName, std::string& error);

    unsigned long filesMade() const { return numbered.named(); } // named so far
    // In memory: every recording written, by file name.
    const std::map<std::string, std::vector<uint8_t>>& files() const { return numbered.files(); }

private:
    NumberedFiles numbered;
};

} // namespace dstar

#endif
