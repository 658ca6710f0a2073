/*
 * Reads a recording record by record, plays each through Replay and gathers the result in a
 * StreamReport. The loop runs until Replay returns RECORD_NONE, whose stop reason and value are
 * then put into words by the two text functions. The overload for bytes in memory wraps them in a
 * source and runs the same loop.
 */
#include "dsvtdump/recording_inspector.h"

#include <algorithm>

#include "link/hex_text.h"
#include "recording/replay.h"

namespace dstar {

const char* stopReasonText(RecordingStop reason)
{
    switch (reason) {
    case RecordingStop::END_OF_FILE:
        return "end of file";
    case RecordingStop::CUT_SHORT:
        return "cut short";
    case RecordingStop::LENGTH_OUT_OF_RANGE:
        return "length out of range";
    case RecordingStop::BAD_SIGNATURE:
        return "bad signature";
    // Shares the return after the switch, which gives every path a value.
    case RecordingStop::SECOND_HEADER:
        break;
    }
    return "second header";
}

std::string stopValueText(const RecordRead& record)
{
    switch (record.stop) {
    case RecordingStop::LENGTH_OUT_OF_RANGE:
        return "length " + std::to_string(record.lengthField) + ", outside " +
            std::to_string(RECORD_LENGTH_MIN) + " to " + std::to_string(RECORD_LENGTH_MAX);
    case RecordingStop::BAD_SIGNATURE: {
        return "found " + spacedHex(record.signatureFound) + " (\"" + dottedText(record.signatureFound) +
            "\") where \"DSVT\" belongs";
    }
    case RecordingStop::CUT_SHORT:
        // With the length field itself incomplete, the record's full size is unknown, so only the
        // length bytes are counted; otherwise the total is the field's own size plus the length it
        // gives.
        if (record.available < RECORD_LENGTH_SIZE)
            return std::to_string(record.available) + " of its " + std::to_string(RECORD_LENGTH_SIZE) +
                " length bytes";
        return std::to_string(record.available) + " of its " +
            std::to_string(RECORD_LENGTH_SIZE + record.lengthField) + " bytes";
    case RecordingStop::END_OF_FILE:
    case RecordingStop::SECOND_HEADER:
        break;
    }
    return "";
}

std::unique_ptr<RecordingInspection> inspectRecording(const RecordStream::Source& source,
                                                      const FrameTaken& taken)
{
    std::unique_ptr<RecordingInspection> inspection(new RecordingInspection);
    RecordStream records(source);
    // Without a valid head the result goes back with isRecording false and report null.
    if (!records.readHead(inspection->headCount))
        return inspection;
    inspection->isRecording = true;

    Replay replay;
    for (;;) {
        PlayedRecord played = replay.play(records.readRecord());
        if (played.type == RECORD_NONE) {
            inspection->stop = played.stop;
            inspection->stopValue = stopValueText(played.record);
            break;
        }
        // Made at the first record played, since the stream id is asked of replay after that; the
        // same record settles the two header fields.
        if (!inspection->report) {
            inspection->report.reset(new StreamReport(replay.recordedStreamId(), false));
            inspection->beginsWithHeader = played.type == RECORD_HEADER;
            inspection->headerAccepted = played.headerAccepted;
        }
        // The header is moved out of played, so headerAccepted had to be read before this.
        if (played.type == RECORD_HEADER)
            inspection->report->addHeader(std::move(played.header), played.checksum, 0);
        else {
            // The end pattern is played as a frame, but is no voice.
            inspection->report->addFrame(*played.frame, 0, !played.endPattern);
            if (taken && !played.endPattern)
                taken(*inspection->report);
        }
    }
    inspection->recordsFound = replay.recordsPlayed();
    // The record that stopped the reading is not among those found: after 20 played, the stop is
    // at 21, also at a plain end of file.
    inspection->stopRecord = inspection->recordsFound + 1;
    inspection->stopOffset = records.recordOffset();
    // A recording that stops before its first record still gets an empty report, so callers find
    // null only when it is no recording.
    if (!inspection->report)
        inspection->report.reset(new StreamReport(0, false));
    return inspection;
}

std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file,
                                                      const FrameTaken& taken)
{
    // Captured by reference, which holds because the whole inspection runs before this function
    // returns.
    size_t offset = 0;
    return inspectRecording(
        [&file, &offset](uint8_t* buffer, size_t length) {
            // Gives what is left when less than asked: with 10 bytes and offset 8, a request for 4
            // yields 2, and the next yields 0.
            const size_t count = std::min(length, file.size() - offset);
            std::copy(file.begin() + offset, file.begin() + offset + count, buffer);
            offset += count;
            return count;
        },
        taken);
}

} // namespace dstar
