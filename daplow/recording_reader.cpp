#include "daplow/recording_reader.h"

#include <algorithm>
#include <cstring>

#include <wx/log.h>

namespace {

constexpr size_t DUMP_ROW_LENGTH = 16;

// Reads exactly length bytes; false when fewer arrive. The library's own message
// about a failed read is held back: a record that cannot be read simply ends the
// file.
bool readExactly(wxFFile& file, uint8_t* buffer, size_t length)
{
    if (length == 0)
        return true;
    if (!file.IsOpened())
        return false;
    wxLogNull quiet;
    return file.Read(buffer, length) == length;
}

template <size_t N>
void take(std::array<uint8_t, N>& field, const uint8_t* payload, size_t offset)
{
    std::copy(payload + offset, payload + offset + N, field.begin());
}

bool isPrintable(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E; // what isprint gives in the C locale
}

} // namespace

RecordingReader::RecordingReader() : recordType(RECORD_NONE), recordPayload(PAYLOAD_CAPACITY), sequenceByte(0)
{
}

bool RecordingReader::open(const wxString& fileName)
{
    {
        wxLogNull quiet; // the caller says in its own words that the file cannot be played
        if (!file.Open(fileName, "rb"))
            return false;
    }
    uint8_t head[RECORDING_HEAD_LENGTH];
    if (!readExactly(file, head, RECORDING_HEAD_LENGTH) ||
        std::memcmp(head, RECORDING_MAGIC, RECORDING_MAGIC_LENGTH) != 0) {
        close();
        return false;
    }
    sequenceByte = 0;
    return true;
}

RecordType RecordingReader::readRecord()
{
    recordType = RECORD_NONE;
    uint8_t lengthBytes[RECORD_LENGTH_SIZE];
    if (!readExactly(file, lengthBytes, RECORD_LENGTH_SIZE))
        return RECORD_NONE;
    const size_t length = lengthBytes[0] | size_t(lengthBytes[1]) << 8;
    if (length < RECORD_LENGTH_MIN || length > RECORD_LENGTH_MAX)
        return RECORD_NONE;
    const size_t payloadLength = length - RECORD_PREFIX_LENGTH;

    uint8_t prefix[RECORD_PREFIX_LENGTH];
    if (!readExactly(file, prefix, RECORD_PREFIX_LENGTH))
        return RECORD_NONE;
    const RecordType type = recordTypeOf(prefix);
    if (type == RECORD_NONE)
        return RECORD_NONE;
    if (type == RECORD_DATA)
        sequenceByte = prefix[RECORD_SEQUENCE_OFFSET];

    if (!readExactly(file, recordPayload.data(), payloadLength))
        return RECORD_NONE;
    // What readHeader and readFrame take beyond a short payload is 0, never the
    // rest of an earlier record.
    if (payloadLength < HEADER_PAYLOAD_LENGTH)
        std::fill(recordPayload.begin() + payloadLength, recordPayload.begin() + HEADER_PAYLOAD_LENGTH, 0);
    recordType = type;
    return recordType;
}

std::unique_ptr<StreamHeader> RecordingReader::readHeader()
{
    if (recordType != RECORD_HEADER)
        return nullptr;
    if (!headerCheckValueMatches(recordPayload.data())) {
        reportChecksumFailure(recordPayload.data());
        return nullptr;
    }
    return headerFromPayload(recordPayload.data());
}

std::unique_ptr<VoiceFrame> RecordingReader::readFrame()
{
    if (recordType != RECORD_DATA)
        return nullptr;
    auto frame = std::make_unique<VoiceFrame>();
    std::copy(recordPayload.begin(), recordPayload.begin() + PAYLOAD_LENGTH, frame->payload.begin());
    frame->sequence = sequenceByte;
    return frame;
}

void RecordingReader::close()
{
    if (file.IsOpened())
        file.Close();
}

void RecordingReader::reportChecksumFailure(const uint8_t* payload)
{
    wxLogMessage("%s", "Header checksum failure from DVTOOL");
    for (const wxString& line : hexDumpLines(payload, HEADER_PAYLOAD_LENGTH))
        wxLogMessage("%s", line);
}

RecordType recordTypeOf(const uint8_t* prefix)
{
    if (std::memcmp(prefix + MAGIC_OFFSET, PACKET_MAGIC, sizeof PACKET_MAGIC) != 0)
        return RECORD_NONE;
    return prefix[RECORD_TYPE_OFFSET] == RECORD_TYPE_HEADER ? RECORD_HEADER : RECORD_DATA;
}

bool headerCheckValueMatches(const uint8_t* payload)
{
    const uint8_t low = payload[PAYLOAD_CHECK_OFFSET];
    const uint8_t high = payload[PAYLOAD_CHECK_OFFSET + 1];
    if (low == CHECK_VALUE_NONE && high == CHECK_VALUE_NONE)
        return true;
    const uint16_t checksum = headerChecksum(payload + PAYLOAD_FLAGS_OFFSET);
    return low == uint8_t(checksum) && high == uint8_t(checksum >> 8);
}

std::unique_ptr<StreamHeader> headerFromPayload(const uint8_t* payload)
{
    auto header = std::make_unique<StreamHeader>();
    header->flag1 = payload[PAYLOAD_FLAGS_OFFSET];
    header->flag2 = payload[PAYLOAD_FLAGS_OFFSET + 1];
    header->flag3 = payload[PAYLOAD_FLAGS_OFFSET + 2];
    take(header->rpt2Call, payload, PAYLOAD_RPT2_OFFSET);
    take(header->rpt1Call, payload, PAYLOAD_RPT1_OFFSET);
    take(header->yourCall, payload, PAYLOAD_YOUR_OFFSET);
    take(header->myCall, payload, PAYLOAD_MY_OFFSET);
    take(header->mySuffix, payload, PAYLOAD_SUFFIX_OFFSET);
    return header;
}

std::vector<wxString> hexDumpLines(const uint8_t* bytes, size_t length)
{
    std::vector<wxString> lines;
    for (size_t start = 0; start < length; start += DUMP_ROW_LENGTH) {
        const size_t end = std::min(start + DUMP_ROW_LENGTH, length);
        wxString row;
        for (size_t i = start; i < end; ++i)
            row += wxString::Format("%02X ", bytes[i]);
        for (size_t i = end; i < start + DUMP_ROW_LENGTH; ++i)
            row += "   ";
        row += "   *";
        for (size_t i = start; i < end; ++i)
            row += isPrintable(bytes[i]) ? wxString(wxUniChar(bytes[i])) : wxString(".");
        row += "*";
        lines.push_back(wxString::Format("%04X:  %s", unsigned(start), row));
    }
    return lines;
}
