#include "dsvtdump/inspection.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "dsvtdump/recording_inspector.h"
#include "dsvtdump/report_format.h"
#include "link/file_platform.h"

namespace dstar {

namespace {

// The bytes of a regular file or a pipe; false for anything else, or when reading fails.
bool readWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    const int handle = openForReading(fileName);
    if (handle < 0)
        return false;
    bool readable = isFileOrPipe(handle);
    uint8_t buffer[65536];
    while (readable) {
        const ssize_t length = ::read(handle, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            readable = length == 0;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + length);
    }
    ::close(handle);
    return readable;
}

} // namespace

int inspectRecordingFile(const std::string& fileName, bool json, ProgramFront& front)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(fileName, bytes))
        return front.refuse("unable to read the file \"" + fileName + "\"");
    const std::unique_ptr<RecordingInspection> inspection = inspectRecording(bytes);
    if (!inspection->isRecording)
        return front.refuse("\"" + fileName + "\" is not a DVTOOL recording");
    const std::string text =
        json ? inspectionJson(*inspection, fileName) + "\n" : inspectionText(*inspection, fileName);
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace dstar
