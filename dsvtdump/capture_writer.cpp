/*
 * Builds recordings of captured streams and writes them to files, or to a map in memory.
 * StreamCapture gathers a stream's records: the header opens it and frames before that are
 * dropped. CaptureWriter appends the waiting records piece by piece; the first write names and
 * makes the file with a count of 0 in its head, and finish writes what is left and then puts the
 * real count over that head. A stream without a frame gets neither name nor file, so the numbers
 * in the names have no gaps.
 */
#include "dsvtdump/capture_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/file_platform.h"
#include "recording/recording_writer.h"

namespace dstar {

namespace {

std::string failure(const std::string& name, int cause)
{
    return "unable to write the file \"" + name + "\": " + std::strerror(cause);
}

std::string removalFailure(const std::string& name, int cause)
{
    return "unable to remove the file \"" + name + "\": " + std::strerror(cause);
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

std::string captureFileName(const std::string& fileName, unsigned long n)
{
    // 0 is treated as 1: both give the name unchanged.
    if (n <= 1)
        return fileName;
    const size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    // A dot counts as the start of an extension only inside the last path part and not as its
    // first character. In "/srv/v1.0/capture" the dot at 6 lies before the slash at 9, so the
    // number goes at the end. Without a slash, npos + 1 wraps to 0.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1 ||
        dot == 0)
        dot = fileName.size();
    return fileName.substr(0, dot) + "-" + std::to_string(n) + fileName.substr(dot);
}

void StreamCapture::addHeader(const uint8_t* packet, size_t length)
{
    // A non-zero count means the header is already kept, so a repeated copy is ignored.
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
    ++recordCount;
}

CaptureWriter::CaptureWriter(const std::string& fileName, bool inMemory)
    : baseName(fileName), toMemory(inMemory), named(0)
{
}

bool CaptureWriter::usable(std::string& error) const
{
    if (toMemory)
        return true;
    // The second name is longer, and may be too long where the first is not.
    for (unsigned long n = 1; n <= 2; ++n) {
        const std::string name = captureFileName(baseName, n);
        bool regular = false;
        const bool existed = fileExists(name, regular);
        // A folder is let through to the open below, which fails with the system's reason. A pipe
        // must be caught here, since opening one to write can block until it has a reader.
        if (existed && !regular && !isFolder(name)) {
            error = "unable to write the file \"" + name +
                "\": it is not a regular file, whose record count can be written when its stream ends";
            return false;
        }
        // Opened as a later write would open it, for the system's own words;
        // neither an empty name nor a folder is ever made a file.
        std::FILE* file = openUtf8File(name, "ab");
        if (file == nullptr) {
            error = failure(name, errno);
            return false;
        }
        std::fclose(file);
        // Append mode leaves an existing file's bytes alone, so just a file this probe made is
        // removed.
        if (!existed)
            removeUtf8File(name);
    }
    return true;
}

void CaptureWriter::name(StreamCapture& capture)
{
    // The number is taken once per capture and only here, so later writes go to the same file.
    if (capture.frameCount > 0 && capture.file.empty())
        capture.file = captureFileName(baseName, ++named);
}

bool CaptureWriter::write(StreamCapture& capture, std::string& error)
{
    if (capture.frameCount == 0)
        return true;
    name(capture);
    const bool create = !capture.made;
    if (create) {
        std::vector<uint8_t> head;
        appendRecordingHead(head, 0); // the count once the stream has ended
        capture.waiting.insert(capture.waiting.begin(), head.begin(), head.end());
    }
    if (!append(capture.file, capture.waiting, create, error))
        return false;
    // Marked as made and emptied only after the append succeeded, so that the next write appends
    // instead of starting the file anew.
    capture.made = true;
    capture.waiting.clear();
    return true;
}

bool CaptureWriter::discard(StreamCapture& capture, std::string& error)
{
    capture.waiting.clear();
    // A capture may have a name without having been written; the file of that name is then not its
    // own and must stay.
    const bool made = capture.made;
    capture.made = false;
    return !made || discard(capture.file, error);
}

bool CaptureWriter::discard(const std::string& fileName, std::string& error)
{
    if (toMemory) {
        memory.erase(fileName);
        return true;
    }
    // A file already gone counts as removed.
    if (removeUtf8File(fileName) || errno == ENOENT)
        return true;
    error = removalFailure(fileName, errno);
    return false;
}

bool CaptureWriter::finish(StreamCapture& capture, std::string& error)
{
    if (!write(capture, error))
        return false;
    // The count goes in after the last records; a capture without a frame has no file to put it
    // in.
    return !capture.made || writeCount(capture.file, capture.recordCount, error);
}

bool CaptureWriter::append(const std::string& name, const std::vector<uint8_t>& bytes, bool create,
                           std::string& error)
{
    if (toMemory) {
        std::vector<uint8_t>& file = memory[name];
        if (create)
            file.clear();
        file.insert(file.end(), bytes.begin(), bytes.end());
        return true;
    }
    // Opened for each piece, so that an open stream holds no descriptor.
    std::FILE* file = openUtf8File(name, create ? "wb" : "ab");
    if (file == nullptr) {
        error = failure(name, errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept before fclose, which may change errno. The close is checked too, because buffered bytes
    // may reach the disk only then, as when it is full.
    const int cause = errno;
    if (std::fclose(file) != 0 || !written) {
        error = failure(name, written ? errno : cause);
        return false;
    }
    return true;
}

bool CaptureWriter::writeCount(const std::string& name, uint32_t count, std::string& error)
{
    std::vector<uint8_t> head;
    appendRecordingHead(head, count);
    if (toMemory) {
        std::vector<uint8_t>& file = memory[name];
        // The new head lies exactly over the old one, as its length does not depend on the count.
        std::copy(head.begin(), head.end(), file.begin());
        return true;
    }
    // This mode overwrites from the start and keeps the rest; "wb" would empty the file and "ab"
    // would write at its end.
    std::FILE* file = openUtf8File(name, "r+b");
    if (file == nullptr) {
        error = failure(name, errno);
        return false;
    }
    const bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    const int cause = errno;
    if (std::fclose(file) != 0 || !written) {
        error = failure(name, written ? errno : cause);
        return false;
    }
    return true;
}

} // namespace dstar
