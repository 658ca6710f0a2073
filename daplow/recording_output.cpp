#include "daplow/recording_output.h"

#include <cerrno>
#include <cstring>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "daplow/file_replacement.h"
#include "link/argument_decoder.h"
#include "link/stop_signals.h"
#include "link/stream_id.h"
#include "recording/recording_writer.h"

namespace dstar {

namespace {
// Records are written in pieces of about this size: a few seconds of frames.
constexpr size_t WRITE_CHUNK_BYTES = 8192;

// The start of the name of the file being written, which the system ends with
// characters of its own: short, so that it fits beside the longest name a folder
// holds, and hidden, so that a job that picks up recordings there passes it by.
const char TEMPORARY_PREFIX[] = ".daplow-";

// Writes all of the bytes, also where the system takes them in parts, as it does
// up to a full disk or the file size limit: false with the system's reason for the
// write that failed.
bool writeWhole(wxFile& file, const uint8_t* bytes, size_t length, int& cause)
{
    while (length > 0) {
        file.ClearLastError();
        const size_t written = file.Write(bytes, length);
        if (written == 0) {
            cause = file.GetLastError() != 0 ? file.GetLastError() : EIO;
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

// What an entry is, in a refusal to replace it.
const char* nameOf(NameEntry entry)
{
    switch (entry) {
    case NameEntry::LINK:
        return "a symbolic link";
    case NameEntry::DEVICE:
        return "a device";
    case NameEntry::PIPE:
        return "a named pipe";
    case NameEntry::SOCKET:
        return "a socket";
    default:
        return "not a regular file";
    }
}
} // namespace

RecordingOutput::RecordingOutput(const wxString& fileName, const std::string& shownName,
                                 const wxString& repeater, ArgumentDecoder* fileNameDecoder)
    : fileName(fileName), shownName(shownName), repeater(repeater), fileNameDecoder(fileNameDecoder)
{
}

RecordingOutput::~RecordingOutput()
{
    // Empty when open made no file or finish has already put it in place, so there is nothing to
    // remove.
    if (temporaryName.empty())
        return;
    wxLogNull quiet;
    // Closed first, because Windows does not remove a file that is still open.
    file.Close();
    useName(temporaryName);
    wxRemoveFile(temporaryName);
}

void RecordingOutput::useName(const wxString& name) const
{
    if (fileNameDecoder != nullptr)
        fileNameDecoder->useForFileName(name);
}

std::string RecordingOutput::failure(int cause) const
{
    return failure(std::strerror(cause));
}

std::string RecordingOutput::failure(const std::string& reason) const
{
    return "unable to write the file \"" + shownName + "\": " + reason;
}

bool RecordingOutput::replaceable(std::string& error) const
{
    NameEntry entry = NameEntry::NOTHING;
    errno = 0;
    if (!entryAt(fileName, entry)) {
        error = failure(errno != 0 ? errno : EACCES);
        return false;
    }
    if (entry == NameEntry::NOTHING || entry == NameEntry::REGULAR_FILE)
        return true;
    if (entry == NameEntry::FOLDER)
        error = failure(EISDIR);
    else
        error = failure(std::string("it is ") + nameOf(entry) + ", and -o replaces only a regular file");
    return false;
}

bool RecordingOutput::open(std::string& error)
{
    useName(fileName);
    if (fileName.empty()) {
        error = failure(ENOENT);
        return false;
    }
    wxLogNull quiet;
    if (!replaceable(error))
        return false;
    const wxString folder = wxFileName(fileName).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (!folder.empty() && !wxDirExists(folder)) {
        error = failure(ENOENT);
        return false;
    }
    errno = 0;
    // In the folder of the name given (the working folder where it names none), so
    // that it is renamed in one step, and a folder that cannot be written is
    // found out before anything is read.
    const wxString made = wxFileName::CreateTempFileName(
        (folder.empty() ? wxString(".") + wxFILE_SEP_PATH : folder) + TEMPORARY_PREFIX, &file);
    if (made.empty()) {
        error = failure(errno != 0 ? errno : EACCES);
        return false;
    }
    temporaryName = made;
    useName(fileName);
    takePermissionsFor(temporaryName, fileName);
    std::vector<uint8_t> head;
    appendRecordingHead(head, 0); // the count once the stream has ended
    return append(head.data(), head.size(), error);
}

bool RecordingOutput::append(const uint8_t* bytes, size_t length, std::string& error)
{
    waiting.insert(waiting.end(), bytes, bytes + length);
    if (waiting.size() < WRITE_CHUNK_BYTES)
        return true;
    wxLogNull quiet;
    int cause = 0;
    if (!writeWhole(file, waiting.data(), waiting.size(), cause)) {
        error = failure(cause);
        return false;
    }
    waiting.clear();
    return true;
}

bool RecordingOutput::run(const StreamSender::HeaderSource& headerSource,
                          const StreamSender::FrameSource& frameSource, std::string& error)
{
    error.clear();
    std::unique_ptr<StreamHeader> header = headerSource();
    if (!header)
        return false;
    const uint16_t streamId = drawStreamId();
    header->streamId = streamId;
    routeToRepeater(*header, repeater);
    uint8_t packet[HEADER_PACKET_LENGTH];
    std::vector<uint8_t> record;
    // The packet is filled while the arguments are evaluated, so appendRecord already sees its
    // bytes.
    appendRecord(record, packet, writeHeaderPacket(*header, packet));
    if (!append(record.data(), record.size(), error))
        return false;
    // The header record counts too.
    records = 1;
    for (;;) {
        if (caughtStopSignal() != 0)
            return false;
        const std::unique_ptr<VoiceFrame> frame = frameSource();
        if (!frame)
            break;
        frame->streamId = streamId;
        record.clear();
        appendRecord(record, packet, writeVoicePacket(*frame, packet));
        if (!append(record.data(), record.size(), error))
            return false;
        ++records;
    }
    return true;
}

bool RecordingOutput::finish(std::string& error)
{
    wxLogNull quiet;
    std::vector<uint8_t> head;
    appendRecordingHead(head, records);
    int cause = 0;
    bool written = writeWhole(file, waiting.data(), waiting.size(), cause);
    file.ClearLastError();
    if (written && file.Seek(0) != 0) {
        written = false;
        cause = file.GetLastError();
    }
    written = written && writeWhole(file, head.data(), head.size(), cause);
    if (written) {
        errno = 0;
        written = file.Flush();
        cause = errno;
    }
    errno = 0;
    const bool closed = file.Close();
    if (written && !closed)
        cause = errno;
    if (!written || !closed) {
        error = failure(cause != 0 ? cause : EIO);
        return false;
    }
    waiting.clear();
    useName(fileName);
    // Looked at again: something else may have taken the name while it was written.
    if (!replaceable(error))
        return false;
    errno = 0;
    if (!replaceFileWith(temporaryName, fileName)) {
        error = failure(errno != 0 ? errno : EIO);
        return false;
    }
    temporaryName.clear();
    return true;
}

} // namespace dstar
