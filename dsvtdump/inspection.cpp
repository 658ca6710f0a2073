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

int inspectRecordingFile(const std::string& fileName, bool json, ProgramFront& front)
{
    const std::string unreadable = "unable to read the file \"" + fileName + "\"";
    const int handle = openForReading(fileName);
    if (handle < 0)
        return front.refuse(unreadable);
    if (!isFileOrPipe(handle)) {
        ::close(handle);
        return front.refuse(unreadable);
    }
    bool readFailed = false;
    const auto readUpTo = [handle, &readFailed](uint8_t* buffer, size_t length) {
        size_t done = 0;
        while (done < length) {
            const ssize_t count = ::read(handle, buffer + done, length - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                readFailed = count < 0;
                break;
            }
            done += size_t(count);
        }
        return done;
    };
    const std::unique_ptr<RecordingInspection> inspection = inspectRecording(readUpTo);
    ::close(handle);
    if (readFailed)
        return front.refuse(unreadable);
    if (!inspection->isRecording)
        return front.refuse("\"" + fileName + "\" is not a DVTOOL recording");
    const std::string text =
        json ? inspectionJson(*inspection, fileName) + "\n" : inspectionText(*inspection, fileName);
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace dstar
