#include "dsvtdump/recording_inspector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/voice_frame.h"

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
        std::string hex;
        std::string shown;
        char byte[4];
        for (const uint8_t value : record.signatureFound) {
            std::snprintf(byte, sizeof byte, hex.empty() ? "%02X" : " %02X", value);
            hex += byte;
            shown += value >= 0x20 && value < 0x7F ? char(value) : '.';
        }
        return "found " + hex + " (\"" + shown + "\") where \"DSVT\" belongs";
    }
    case RecordingStop::CUT_SHORT:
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

std::unique_ptr<RecordingInspection> inspectRecording(const std::vector<uint8_t>& file)
{
    std::unique_ptr<RecordingInspection> inspection(new RecordingInspection);
    if (!readRecordingHead(file.data(), file.size(), inspection->headCount))
        return inspection;
    inspection->isRecording = true;

    size_t offset = RECORDING_HEAD_LENGTH;
    bool haveStream = false;
    for (;;) {
        inspection->stopRecord = inspection->recordsFound + 1;
        inspection->stopOffset = offset;
        const RecordRead record = readRecordFrom(file.data() + offset, file.size() - offset);
        if (record.type == RECORD_NONE) {
            inspection->stop = record.stop;
            inspection->stopValue = stopValueText(record);
            break;
        }
        const bool isHeader = record.type == RECORD_HEADER;
        if (isHeader && inspection->recordsFound > 0) {
            inspection->stop = RecordingStop::SECOND_HEADER;
            break;
        }

        // The record as the link packet it stands for: its prefix and the payload
        // bytes the replayer takes, zero where the record has fewer.
        const size_t packetLength = isHeader ? HEADER_PACKET_LENGTH : VOICE_PACKET_LENGTH;
        const uint8_t* body = record.payload - RECORD_PREFIX_LENGTH;
        const size_t bodyLength = RECORD_PREFIX_LENGTH + record.payloadLength;
        std::vector<uint8_t> packet(packetLength, 0);
        std::copy(body, body + std::min(bodyLength, packetLength), packet.begin());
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
        offset += record.size;
    }
    if (!haveStream)
        inspection->report.reset(new StreamReport(0, false));
    return inspection;
}

} // namespace dstar
