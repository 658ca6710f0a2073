/*
 * Builds a recording in a temporary file in the target's folder and swaps it in only once it is
 * complete. The calls must come in the order open, run, finish. Both open and run pass their bytes
 * through append, which holds them in waiting until a chunk is worth writing; finish writes the
 * rest and then overwrites the head with the true record count. A non-empty temporaryName marks a
 * file still to be removed by the destructor.
 */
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
    return "unable to write the file \"" + shownName + "\": " + std::strerror(cause);
}

bool RecordingOutput::open(std::string& error)
{
    useName(fileName);
    // Tested before anything is created, so that the message gives the exact reason.
    if (fileName.empty() || wxDirExists(fileName)) {
        error = failure(fileName.empty() ? ENOENT : EISDIR);
        return false;
    }
    const wxString folder = wxFileName(fileName).GetPath();
    // A bare file name has an empty folder part, meaning the current directory, and passes.
    if (!folder.empty() && !wxDirExists(folder)) {
        error = failure(ENOENT);
        return false;
    }
    wxLogNull quiet;
    // Cleared so that an older error is not reported; if it is still 0 after a failure, a general
    // cause stands in.
    errno = 0;
    // The new file's name: the name given, less its extension, and six characters
    // of its own, in the same folder, so that it can be renamed in one step.
    const wxString made = wxFileName::CreateTempFileName(fileName, &file);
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
    // With 29-byte voice records the first write comes at frame 281: 68 bytes of head and header,
    // plus 281 * 29, make 8217.
    if (waiting.size() < WRITE_CHUNK_BYTES)
        return true;
    wxLogNull quiet;
    errno = 0;
    if (file.Write(waiting.data(), waiting.size()) != waiting.size()) {
        error = failure(errno != 0 ? errno : EIO);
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
    errno = 0;
    std::vector<uint8_t> head;
    appendRecordingHead(head, records);
    // The order matters: the remaining records go at the end of the file before the seek back to
    // the head, which has the same size for any count.
    const bool written = (waiting.empty() || file.Write(waiting.data(), waiting.size()) == waiting.size()) &&
        file.Seek(0) == 0 && file.Write(head.data(), head.size()) == head.size() && file.Flush();
    // Kept before Close, which may change errno.
    int cause = errno;
    const bool closed = file.Close();
    if (written && !closed)
        cause = errno;
    if (!written || !closed) {
        error = failure(cause != 0 ? cause : EIO);
        return false;
    }
    waiting.clear();
    useName(fileName);
    if (!replaceFileWith(temporaryName, fileName)) {
        error = failure(errno != 0 ? errno : EIO);
        return false;
    }
    // From here the destructor leaves the file alone.
    temporaryName.clear();
    return true;
}

} // namespace dstar
