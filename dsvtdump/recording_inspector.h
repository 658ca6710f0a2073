#ifndef DSVTDUMP_RECORDING_INSPECTOR_H
#define DSVTDUMP_RECORDING_INSPECTOR_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsvtdump/stream_report.h"
#include "recording/record_reader.h"
#include "recording/record_stream.h"

namespace dstar {

// How the report names why reading stopped: "cut short", say.
const char* stopReasonText(RecordingStop reason);
// How it names the value that stopped reading: "length 300, outside 15 to 270",
// the bytes found where "DSVT" belongs, or how much of a record the file holds;
// empty for a stop that no value makes (the end of the file, a second header).
std::string stopValueText(const RecordRead& record);

// What a DVTOOL recording holds, read record by record and played by the rules
// daplow plays it by (recording/replay.h): the record count its head gives
// against the records found, where and why reading stopped, the stream its
// records make (untimed), and whether daplow refuses it as its first file.
struct RecordingInspection {
    bool isRecording = false; // the head ("DVTOOL" and a count) is there
    uint32_t headCount = 0;
    size_t recordsFound = 0; // whole records before the stop
    RecordingStop stop = RecordingStop::END_OF_FILE;
    size_t stopRecord = 0; // the number (from 1) of the record where reading stopped
    size_t stopOffset = 0; // its offset in the file
    std::string stopValue; // stopValueText of it
    bool beginsWithHeader = false;
    bool headerAccepted = false;          // its header's checksum matches or is none
    std::unique_ptr<StreamReport> report; // null when not a recording
    std::string voiceFile;                // the WAV file its voice was written to, if any
};

// Told of each frame as soon as the report has it, its voice decoded
// (report.lastVoice()).
using FrameTaken = std::function<void(const StreamReport& report)>;

// Inspects a recording read from source one record at a time, up to where its
// play ends: it holds one record at most, whatever the recording's size.
std::unique_ptr<RecordingInspection> inspectRecording(const RecordStream::Source& source,
                                                      const FrameTaken& taken = nullptr);
// Inspects the bytes of a whole recording in memory.
std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file,
                                                      const FrameTaken& taken = nullptr);

} // namespace dstar

#endif
