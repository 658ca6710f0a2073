#include "daplow/recording_reader.h"

#include <algorithm>

#include <wx/log.h>

namespace dstar {

namespace {

constexpr size_t DUMP_ROW_LENGTH = 16;

// Reads up to length bytes and gives how many arrived. The library's own message
// about a failed read is held back: a record that cannot be read simply ends the
// file.
size_t readUpTo(wxFFile& file, uint8_t* buffer, size_t length)
{
    if (length == 0 || !file.IsOpened())
        return 0;
    wxLogNull quiet;
    return file.Read(buffer, length);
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

RecordingReader::RecordingReader()
    : recordType(RECORD_NONE), recordBytes(RECORD_LENGTH_SIZE + RECORD_LENGTH_MAX), sequenceByte(0)
{
}

const uint8_t* RecordingReader::payload() const
{
    return recordBytes.data() + RECORD_LENGTH_SIZE + RECORD_PREFIX_LENGTH;
}

bool RecordingReader::open(const wxString& fileName)
{
    {
        wxLogNull quiet; // the caller says in its own words that the file cannot be played
        if (!file.Open(fileName, "rb"))
            return false;
    }
    uint8_t head[RECORDING_HEAD_LENGTH];
    uint32_t recordCount = 0; // not relied on
    if (!readRecordingHead(head, readUpTo(file, head, RECORDING_HEAD_LENGTH), recordCount)) {
        close();
        return false;
    }
    sequenceByte = 0;
    return true;
}

RecordType RecordingReader::readRecord()
{
    recordType = RECORD_NONE;
    // Exact reads of what the record needs next, never beyond it: the length field,
    // the body up to its payload, the payload.
    uint8_t* const bytes = recordBytes.data();
    size_t available = 0;
    for (size_t needed; (needed = recordBytesNeeded(bytes, available)) > available;) {
        const size_t arrived = readUpTo(file, bytes + available, needed - available);
        available += arrived;
        if (available < needed)
            break;
    }
    const RecordRead record = readRecordFrom(bytes, available);
    if (record.type == RECORD_NONE)
        return RECORD_NONE;
    if (record.type == RECORD_DATA)
        sequenceByte = record.sequence;
    // What readHeader and readFrame take beyond a short payload is 0, never the
    // rest of an earlier record.
    if (record.payloadLength < HEADER_PAYLOAD_LENGTH)
        std::fill(recordBytes.begin() + (record.payload - bytes) + record.payloadLength,
                  recordBytes.begin() + (record.payload - bytes) + HEADER_PAYLOAD_LENGTH, 0);
    recordType = record.type;
    return recordType;
}

std::unique_ptr<StreamHeader> RecordingReader::readHeader()
{
    if (recordType != RECORD_HEADER)
        return nullptr;
    if (!headerCheckValueMatches(payload())) {
        reportChecksumFailure(payload());
        return nullptr;
    }
    return headerFromPayload(payload());
}

std::unique_ptr<VoiceFrame> RecordingReader::readFrame()
{
    if (recordType != RECORD_DATA)
        return nullptr;
    auto frame = std::make_unique<VoiceFrame>();
    std::copy(payload(), payload() + PAYLOAD_LENGTH, frame->payload.begin());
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

} // namespace dstar
