#ifndef DSVTDUMP_CAPTURE_WRITER_H
#define DSVTDUMP_CAPTURE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dstar {

// A captured stream as a DVTOOL recording that daplow can replay: the head with
// the record count, then one record per packet, its body the packet itself.
std::vector<uint8_t> recordingOf(const std::vector<std::vector<uint8_t>>& packets);

// Where the n-th captured stream (from 1) is written: the name given for the
// first, then "-n" before its extension ("capture.dvtool", "capture-2.dvtool").
std::string captureFileName(const std::string& fileName, unsigned long n);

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
    // The file it goes to, once the writer has made it.
    const std::string& fileName() const { return file; }

private:
    friend class CaptureWriter;
    void addRecord(const uint8_t* packet, size_t length);

    std::vector<uint8_t> waiting; // records not yet written
    uint32_t recordCount = 0;
    size_t frameCount = 0;
    std::string file;
};

// Writes captured streams as DVTOOL recordings as they go, to files named after
// the name given to -w (captureFileName), numbered in the order they are made;
// or to memory, for the fuzzer and tests. A stream gets a file once it has its
// header and a frame: one that never got a frame gets none. Failures name the
// file and the system's reason.
class CaptureWriter {
public:
    // inMemory: the recordings go to files() instead of the disk.
    explicit CaptureWriter(const std::string& fileName, bool inMemory = false);
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // Writes what capture holds unwritten (making its file first); nothing until
    // it has a frame. False with error saying why.
    bool write(StreamCapture& capture, std::string& error);
    // Writes the rest, and the record count into the head.
    bool finish(StreamCapture& capture, std::string& error);

    unsigned long filesMade() const { return made; }
    // In memory: every recording written, by file name.
    const std::map<std::string, std::vector<uint8_t>>& files() const { return memory; }

private:
    bool append(const std::string& name, const std::vector<uint8_t>& bytes, bool create, std::string& error);
    bool writeCount(const std::string& name, uint32_t count, std::string& error);

    std::string baseName;
    bool toMemory;
    unsigned long made;
    std::map<std::string, std::vector<uint8_t>> memory;
};

} // namespace dstar

#endif
