#include "daplow/recording_file_reader.h"

#include <algorithm>

#include <wx/log.h>

#include "link/hex_text.h"

namespace dstar {

namespace {

constexpr size_t DUMP_ROW_LENGTH = 16;

} // namespace

RecordingFileReader::RecordingFileReader()
    : records([this](uint8_t* buffer, size_t length) { return readUpTo(buffer, length); })
{
}

// Reads up to length bytes and gives how many arrived. The library's own message
// about a failed read is held back: a record that cannot be read simply ends the
// file.
size_t RecordingFileReader::readUpTo(uint8_t* buffer, size_t length)
{
    if (length == 0 || !file.IsOpened())
        return 0;
    wxLogNull quiet;
    return file.Read(buffer, length);
}

bool RecordingFileReader::open(const wxString& fileName)
{
    {
        wxLogNull quiet; // the caller says in its own words that the file cannot be played
        if (!file.Open(fileName, "rb"))
            return false;
    }
    uint32_t recordCount = 0; // not relied on
    if (!records.readHead(recordCount)) {
        close();
        return false;
    }
    replay.reset(new Replay);
    last = PlayedRecord();
    return true;
}

RecordType RecordingFileReader::readRecord()
{
    last = PlayedRecord();
    if (!replay)
        return RECORD_NONE;
    last = replay->play(records.readRecord());
    return last.type;
}

std::unique_ptr<StreamHeader> RecordingFileReader::readHeader()
{
    if (!last.header)
        return nullptr;
    if (!last.headerAccepted) {
        reportChecksumFailure(last.headerFields.data());
        last.header.reset();
        return nullptr;
    }
    return std::move(last.header);
}

std::unique_ptr<VoiceFrame> RecordingFileReader::readFrame()
{
    return std::move(last.frame);
}

void RecordingFileReader::close()
{
    replay.reset();
    last = PlayedRecord();
    if (file.IsOpened())
        file.Close();
}

void RecordingFileReader::reportChecksumFailure(const uint8_t* fields)
{
    wxLogMessage("%s", "Header checksum failure from DVTOOL");
    for (const wxString& line : hexDumpLines(fields, HEADER_FIELDS_LENGTH))
        wxLogMessage("%s", line);
}

std::vector<wxString> hexDumpLines(const uint8_t* bytes, size_t length)
{
    std::vector<wxString> lines;
    for (size_t start = 0; start < length; start += DUMP_ROW_LENGTH) {
        const size_t end = std::min(start + DUMP_ROW_LENGTH, length);
        // Each byte's digits and a space, the row padded to its whole width.
        wxString row = spacedHex(bytes + start, end - start) + " ";
        row += wxString(' ', 3 * (start + DUMP_ROW_LENGTH - end)) + "   *";
        row += dottedText(bytes + start, end - start) + "*";
        lines.push_back(wxString::Format("%04X:  %s", unsigned(start), row));
    }
    return lines;
}

} // namespace dstar
