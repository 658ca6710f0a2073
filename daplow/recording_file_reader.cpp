#include "daplow/recording_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wx/filefn.h>
#include <wx/log.h>

#include "link/file_platform.h"
#include "link/frame_clock.h"
#include "link/hex_text.h"
#include "link/socket_platform.h"
#include "link/stop_signals.h"

namespace dstar {

namespace {

constexpr size_t DUMP_ROW_LENGTH = 16;

} // namespace

RecordingFileReader::RecordingFileReader()
    : records([this](uint8_t* buffer, size_t length) { return readUpTo(buffer, length); })
{
}

// Reads up to length bytes and gives how many arrived, straight from the file's
// descriptor, so that a wait for a pipe's bytes can end at the deadline. A read
// that fails, or a stop signal, simply ends the file.
size_t RecordingFileReader::readUpTo(uint8_t* buffer, size_t length)
{
    if (!file.IsOpened() || late)
        return 0;
    const int descriptor = descriptorOf(file.fp());
    size_t arrived = 0;
    while (arrived < length) {
        if (deadline != 0) {
            // Past the deadline, bytes that are there are still read (a busy
            // host may take that long to open a file): only a wait is late.
            const int64_t leftNs = deadline - monotonicNowNs();
            const int leftMs = leftNs <= 0 ? 0 : int((leftNs + NS_PER_MS - 1) / NS_PER_MS);
            const ReadWait wait = waitToRead(descriptor, leftMs);
            if (wait == ReadWait::LATE && monotonicNowNs() >= deadline) {
                late = true;
                break;
            }
            if (wait != ReadWait::READY) {
                if (caughtStopSignal() != 0)
                    break;
                continue;
            }
        }
        errno = 0;
        const long count = readDescriptor(descriptor, buffer + arrived, length - arrived);
        if (count < 0 && errno == EINTR && caughtStopSignal() == 0)
            continue;
        if (count <= 0)
            break;
        arrived += size_t(count);
    }
    return arrived;
}

bool RecordingFileReader::open(const wxString& fileName, int64_t deadlineNs)
{
    unopenedBecause.clear();
    deadline = deadlineNs;
    late = false;
    {
        wxLogNull quiet; // the caller says in its own words that the file cannot be played
        // A folder opens on some systems, and then fails to read.
        if (!fileName.IsEmpty() && wxDirExists(fileName)) {
            unopenedBecause = "it is a folder";
            return false;
        }
        errno = 0;
        std::FILE* opened = nullptr;
        if (deadline != 0 && !fileName.IsEmpty() &&
            (opened = openWithoutWaitingForAWriter(fileName)) != nullptr)
            file.Attach(opened, fileName);
        if (fileName.IsEmpty() || (deadline != 0 ? opened == nullptr : !file.Open(fileName, "rb"))) {
            unopenedBecause = std::strerror(fileName.IsEmpty() || errno == 0 ? ENOENT : errno);
            return false;
        }
    }
    uint32_t recordCount = 0; // not relied on
    if (!records.readHead(recordCount)) {
        close();
        unopenedBecause = late ? "it gave no head in time" : "it is not a DVTOOL recording";
        return false;
    }
    replay.reset(new Replay);
    last = PlayedRecord();
    return true;
}

RecordType RecordingFileReader::readRecord()
{
    last = PlayedRecord();
    if (!replay)
        return RECORD_NONE;
    last = replay->play(records.readRecord());
    return last.type;
}

std::unique_ptr<StreamHeader> RecordingFileReader::readHeader()
{
    if (!last.header)
        return nullptr;
    if (!last.headerAccepted) {
        reportChecksumFailure(last.headerFields.data());
        last.header.reset();
        return nullptr;
    }
    return std::move(last.header);
}

std::unique_ptr<VoiceFrame> RecordingFileReader::readFrame()
{
    return std::move(last.frame);
}

void RecordingFileReader::close()
{
    replay.reset();
    last = PlayedRecord();
    if (file.IsOpened())
        file.Close();
}

void RecordingFileReader::reportChecksumFailure(const uint8_t* fields)
{
    wxLogMessage("%s", "Header checksum failure from DVTOOL");
    for (const wxString& line : hexDumpLines(fields, HEADER_FIELDS_LENGTH))
        wxLogMessage("%s", line);
}

std::vector<wxString> hexDumpLines(const uint8_t* bytes, size_t length)
{
    std::vector<wxString> lines;
    for (size_t start = 0; start < length; start += DUMP_ROW_LENGTH) {
        const size_t end = std::min(start + DUMP_ROW_LENGTH, length);
        // Each byte's digits and a space, the row padded to its whole width.
        wxString row = spacedHex(bytes + start, end - start) + " ";
        row += wxString(' ', 3 * (start + DUMP_ROW_LENGTH - end)) + "   *";
        row += dottedText(bytes + start, end - start) + "*";
        lines.push_back(wxString::Format("%04X:  %s", unsigned(start), row));
    }
    return lines;
}

} // namespace dstar
