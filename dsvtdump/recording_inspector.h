#ifndef DSVTDUMP_RECORDING_INSPECTOR_H
#define DSVTDUMP_RECORDING_INSPECTOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsvtdump/stream_report.h"
#include "recording/record_reader.h"

namespace dstar {

// How the report names why reading stopped: "cut short", say.
const char* stopReasonText(RecordingStop reason);
// How it names the value that stopped reading: "length 300, outside 15 to 270",
// the bytes found where "DSVT" belongs, or how much of a record the file holds;
// empty for a stop that no value makes (the end of the file, a second header).
std::string stopValueText(const RecordRead& record);

// What a DVTOOL recording holds, read record by record with the replayer's own
// reader of records: the record count its head gives against the records found,
// where and why reading stopped, and the stream its records make (untimed).
struct RecordingInspection {
    bool isRecording = false; // the head ("DVTOOL" and a count) is there
    uint32_t headCount = 0;
    size_t recordsFound = 0; // whole records before the stop
    RecordingStop stop = RecordingStop::END_OF_FILE;
    size_t stopRecord = 0; // the number (from 1) of the record where reading stopped
    size_t stopOffset = 0; // its offset in the file
    std::string stopValue; // stopValueText of it
    bool beginsWithHeader = false;
    std::unique_ptr<StreamReport> report; // null when not a recording
};

// Inspects the bytes of a whole recording file.
std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file);

} // namespace dstar

#endif
