#ifndef DSVTDUMP_RECORDING_INSPECTOR_H
#define DSVTDUMP_RECORDING_INSPECTOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsvtdump/stream_report.h"

// Why reading a recording stopped, as the replayer reads it.
enum class StopReason {
    END_OF_FILE,         // after the last whole record
    CUT_SHORT,           // the file ends inside a record
    LENGTH_OUT_OF_RANGE, // a length field outside 15 to 270
    BAD_SIGNATURE,       // a record body that does not begin with "DSVT"
    SECOND_HEADER,       // a header record after the first record
};

const char* stopReasonText(StopReason reason);

// What a DVTOOL recording holds, read record by record as the replayer reads
// it: the record count its head gives against the records found, where and why
// reading stopped, and the stream its records make (untimed).
struct RecordingInspection {
    bool isRecording = false; // the head ("DVTOOL" and a count) is there
    uint32_t headCount = 0;
    size_t recordsFound = 0; // whole records before the stop
    StopReason stop = StopReason::END_OF_FILE;
    size_t stopRecord = 0; // the number (from 1) of the record where reading stopped
    size_t stopOffset = 0; // its offset in the file
    bool beginsWithHeader = false;
    std::unique_ptr<StreamReport> report; // null when not a recording
};

// Inspects the bytes of a whole recording file.
std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file);

#endif
