#ifndef DAPLOW_RECORDING_OUTPUT_H
#define DAPLOW_RECORDING_OUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include <wx/file.h>
#include <wx/string.h>

#include "link/stream_sender.h"

namespace dstar {

class ArgumentDecoder;

// Writes one stream as a DVTOOL recording in place of sending it, as fast as its
// sources give it: the header routed as it would be sent, every frame, no end
// frame (a player adds its own). It is written beside the file under a short name
// of its own and renamed to it at the end, so that a failure leaves no file and an
// older one whole; the name may be a new one or a regular file's, never a link's,
// a device's or a pipe's. Failures name the file and give the system's reason.
class RecordingOutput {
public:
    // shownName: the name as messages show it; repeater: the normalised repeater
    // callsign; fileNameDecoder as for RecordingSequence.
    RecordingOutput(const wxString& fileName, const std::string& shownName, const wxString& repeater,
                    ArgumentDecoder* fileNameDecoder = nullptr);
    // Removes the file being written, where it was not put in place.
    ~RecordingOutput();
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;

    // Makes the file to be written, beside the one named: false with error when
    // it cannot be ("unable to write the file "NAME": REASON"), or when the name
    // is taken by anything but a regular file.
    bool open(std::string& error);
    // Writes the stream. False when the header was refused (its source has logged
    // why; error is empty), a stop signal came (error empty), or a write failed
    // (error says why).
    bool run(const StreamSender::HeaderSource& headerSource, const StreamSender::FrameSource& frameSource,
             std::string& error);
    // Puts the file written in place; false with error when it cannot be (also
    // when the name has meanwhile been taken by anything but a regular file).
    // Without it the file is removed.
    bool finish(std::string& error);

private:
    bool append(const uint8_t* bytes, size_t length, std::string& error);
    std::string failure(int cause) const;
    std::string failure(const std::string& reason) const;
    // Whether the name is free or a regular file's; false with error if not.
    bool replaceable(std::string& error) const;
    void useName(const wxString& name) const;

    wxString fileName;
    std::string shownName;
    wxString repeater;
    ArgumentDecoder* fileNameDecoder;
    wxString temporaryName;
    wxFile file;
    uint32_t records = 0;
    std::vector<uint8_t> waiting; // records not yet written
};

} // namespace dstar

#endif
