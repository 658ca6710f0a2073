/*
 * Builds DVTOOL recordings from the packets of a stream, whole from a list or piece by piece as
 * the stream arrives. StreamCapture queues records from the first header on; CaptureWriter moves
 * the queue to a numbered file, whose head counts 0 records until finish writes the true count
 * over it. Each write is a FileChange with a disk and a memory form that must give the same bytes.
 */
#include "dsvtdump/capture_writer.h"

#include <algorithm>
#include <cstdio>

#include "dsvtdump/writable_file.h"
#include "link/file_platform.h"
#include "recording/recording_writer.h"

namespace dstar {

namespace {

// Where bytes are written in a recording's file.
enum class Place {
    NEW_FILE, // made anew, of these bytes
    END,
    HEAD, // over its first bytes
};

// The change keeps a reference to bytes, so the vector must live until the change is carried out.
FileChange writing(const std::vector<uint8_t>& bytes, Place place)
{
    FileChange change;
    // Mode r+b opens the file without emptying it, so that a new head replaces the first bytes and
    // the records after it stay; wb would empty it and ab would write at the end.
    change.mode = place == Place::NEW_FILE ? "wb" : place == Place::END ? "ab" : "r+b";
    change.onDisk = [&bytes](std::FILE* file, std::string&) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    change.inMemory = [&bytes, place](std::vector<uint8_t>& file, std::string&) {
        if (place == Place::HEAD) {
            // Needs a file at least as long as bytes; the head it replaces has the same length,
            // whatever the count.
            std::copy(bytes.begin(), bytes.end(), file.begin());
            return true;
        }
        if (place == Place::NEW_FILE)
            file.clear();
        file.insert(file.end(), bytes.begin(), bytes.end());
        return true;
    };
    return change;
}

} // namespace

std::vector<uint8_t> recordingOf(const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> bytes;
    appendRecordingHead(bytes, uint32_t(packets.size()));
    for (const std::vector<uint8_t>& packet : packets)
        appendRecord(bytes, packet.data(), packet.size());
    return bytes;
}

void StreamCapture::addHeader(const uint8_t* packet, size_t length)
{
    // A count above 0 means that a header is kept, so later copies are dropped.
    if (recordCount == 0)
        addRecord(packet, length);
}

void StreamCapture::addFrame(const uint8_t* packet, size_t length)
{
    if (recordCount == 0)
        return;
    addRecord(packet, length);
    ++frameCount;
}

void StreamCapture::addRecord(const uint8_t* packet, size_t length)
{
    appendRecord(waiting, packet, length);
    // Counts the header too: 5 frames give 6 records.
    ++recordCount;
}

CaptureWriter::CaptureWriter(const std::string& fileName, bool inMemory) : numbered(fileName, inMemory)
{
}

bool CaptureWriter::usable(std::string& error) const
{
    if (numbered.inMemory())
        return true;
    // The second name is longer, and may be too long where the first is not.
    for (unsigned long n = 1; n <= 2; ++n) {
        const std::string name = numberedFileName(numbered.baseName(), n);
        bool regular = false;
        // A folder passes this test and fails in the next one, with the system's own reason.
        if (fileExists(name, regular) && !regular && !isFolder(name)) {
            error = writeFailure(
                name, "it is not a regular file, whose record count can be written when its stream ends");
            return false;
        }
        if (!checkWritableFile(name, error))
            return false;
    }
    return true;
}

void CaptureWriter::name(StreamCapture& capture)
{
    if (capture.frameCount > 0)
        numbered.name(capture.file);
}

bool CaptureWriter::write(StreamCapture& capture, std::string& error)
{
    if (capture.frameCount == 0)
        return true;
    const bool create = !capture.file.made;
    if (create) {
        std::vector<uint8_t> head;
        appendRecordingHead(head, 0); // the count once the stream has ended
        capture.waiting.insert(capture.waiting.begin(), head.begin(), head.end());
    }
    if (!numbered.change(capture.file, writing(capture.waiting, create ? Place::NEW_FILE : Place::END),
                         error))
        return false;
    capture.waiting.clear();
    return true;
}

bool CaptureWriter::discard(StreamCapture& capture, std::string& error)
{
    capture.waiting.clear();
    return numbered.discard(capture.file, error);
}

bool CaptureWriter::discard(const std::string& fileName, std::string& error)
{
    return numbered.discard(fileName, error);
}

bool CaptureWriter::finish(StreamCapture& capture, std::string& error)
{
    if (!write(capture, error))
        return false;
    // No file: the stream never had a frame, which is no failure.
    if (!capture.file.made)
        return true;
    std::vector<uint8_t> head;
    appendRecordingHead(head, capture.recordCount);
    return numbered.change(capture.file, writing(head, Place::HEAD), error);
}

} // namespace dstar
