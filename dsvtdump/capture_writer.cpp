#include "dsvtdump/capture_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recording/recording_writer.h"
#ifdef _WIN32
#include "link/windows_text.h"
#endif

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

bool writeWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes, std::string& error)
{
#ifdef _WIN32
    std::FILE* file = ::_wfopen(wideFromUtf8(fileName).c_str(), L"wb"); // any name, as its wide name
#else
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
#endif
    if (file == nullptr) {
        error = "unable to write the file \"" + fileName + "\": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int cause = errno;
    if (std::fclose(file) != 0 || !written) {
        error = "unable to write the file \"" + fileName + "\": " + std::strerror(written ? errno : cause);
        return false;
    }
    return true;
}
