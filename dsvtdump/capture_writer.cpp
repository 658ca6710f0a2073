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
    if (n <= 1)
        return fileName;
    const size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1 ||
        dot == 0)
        dot = fileName.size();
    return fileName.substr(0, dot) + "-" + std::to_string(n) + fileName.substr(dot);
}

void StreamCapture::addHeader(const uint8_t* packet, size_t length)
{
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
    : baseName(fileName), toMemory(inMemory), made(0)
{
}

bool CaptureWriter::write(StreamCapture& capture, std::string& error)
{
    if (capture.frameCount == 0)
        return true;
    const bool create = capture.file.empty();
    if (create) {
        capture.file = captureFileName(baseName, ++made);
        std::vector<uint8_t> head;
        appendRecordingHead(head, 0); // the count once the stream has ended
        capture.waiting.insert(capture.waiting.begin(), head.begin(), head.end());
    }
    if (!append(capture.file, capture.waiting, create, error))
        return false;
    capture.waiting.clear();
    return true;
}

bool CaptureWriter::finish(StreamCapture& capture, std::string& error)
{
    if (!write(capture, error))
        return false;
    return capture.file.empty() || writeCount(capture.file, capture.recordCount, error);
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
        std::copy(head.begin(), head.end(), file.begin());
        return true;
    }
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
