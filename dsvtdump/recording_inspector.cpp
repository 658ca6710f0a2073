#include "dsvtdump/recording_inspector.h"

#include <algorithm>
#include <cstring>

#include "daplow/recording_layout.h"
#include "link/voice_frame.h"

const char* stopReasonText(StopReason reason)
{
    switch (reason) {
    case StopReason::END_OF_FILE:
        return "end of file";
    case StopReason::CUT_SHORT:
        return "cut short";
    case StopReason::LENGTH_OUT_OF_RANGE:
        return "length out of range";
    case StopReason::BAD_SIGNATURE:
        return "bad signature";
    case StopReason::SECOND_HEADER:
        break;
    }
    return "second header";
}

std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file)
{
    std::unique_ptr<RecordingInspection> inspection(new RecordingInspection);
    if (file.size() < RECORDING_HEAD_LENGTH ||
        !std::equal(RECORDING_MAGIC, RECORDING_MAGIC + RECORDING_MAGIC_LENGTH, file.begin()))
        return inspection;
    inspection->isRecording = true;
    for (size_t i = 0; i < RECORD_COUNT_LENGTH; ++i)
        inspection->headCount = inspection->headCount << 8 | file[RECORDING_MAGIC_LENGTH + i];

    size_t offset = RECORDING_HEAD_LENGTH;
    bool haveStream = false;
    for (;;) {
        inspection->stopRecord = inspection->recordsFound + 1;
        inspection->stopOffset = offset;
        if (offset == file.size()) {
            inspection->stop = StopReason::END_OF_FILE;
            break;
        }
        if (file.size() - offset < RECORD_LENGTH_SIZE) {
            inspection->stop = StopReason::CUT_SHORT;
            break;
        }
        const size_t length = file[offset] | size_t(file[offset + 1]) << 8;
        if (length < RECORD_LENGTH_MIN || length > RECORD_LENGTH_MAX) {
            inspection->stop = StopReason::LENGTH_OUT_OF_RANGE;
            break;
        }
        const size_t body = offset + RECORD_LENGTH_SIZE;
        if (file.size() - body >= RECORD_PREFIX_LENGTH &&
            !std::equal(PACKET_MAGIC, PACKET_MAGIC + sizeof PACKET_MAGIC, file.begin() + body)) {
            inspection->stop = StopReason::BAD_SIGNATURE;
            break;
        }
        if (file.size() - body < length) {
            inspection->stop = StopReason::CUT_SHORT;
            break;
        }
        const bool isHeader = file[body + RECORD_TYPE_OFFSET] == RECORD_TYPE_HEADER;
        if (isHeader && inspection->recordsFound > 0) {
            inspection->stop = StopReason::SECOND_HEADER;
            break;
        }

        // The record as the link packet it stands for: its prefix and the payload
        // bytes the replayer takes, zero where the record has fewer.
        const size_t packetLength = isHeader ? HEADER_PACKET_LENGTH : VOICE_PACKET_LENGTH;
        std::vector<uint8_t> packet(packetLength, 0);
        std::copy(file.begin() + body, file.begin() + body + std::min(length, packetLength), packet.begin());
        if (!haveStream) {
            const uint16_t id = packetStreamId(packet.data());
            inspection->report.reset(new StreamReport(id, false));
            inspection->beginsWithHeader = isHeader;
            haveStream = true;
        }
        // Bytes 5 to 13 are not read, so the stream identifier of the first record counts for all.
        packet[STREAM_ID_OFFSET] = uint8_t(inspection->report->facts().streamId >> 8);
        packet[STREAM_ID_OFFSET + 1] = uint8_t(inspection->report->facts().streamId);
        if (!isHeader) {
            // Any kind but the header's is a data record, played with a recorded end mark cleared.
            packet[KIND_OFFSET] = PACKET_KIND_VOICE;
            packet[SEQUENCE_OFFSET] &= uint8_t(~END_OF_STREAM_FLAG);
        }
        inspection->report->add(packet.data(), packet.size(), 0);
        ++inspection->recordsFound;
        offset = body + length;
    }
    if (!haveStream)
        inspection->report.reset(new StreamReport(0, false));
    return inspection;
}
