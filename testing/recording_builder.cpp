/*
 * Builds the bytes of a recording in memory, well formed or not. The constructor writes the head,
 * and each chained call then changes the same content, so call order is byte order. Headers and
 * data go through record, which puts a prefix before the body, while lengthAndPacket, append and
 * cut work on the bytes directly.
 */
#include "testing/recording_builder.h"

#include "link/stream_header.h"
#include "recording/recording_writer.h"

namespace dstar {

namespace {

void appendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

Bytes RadioHeader::bytes() const
{
    Bytes result(flags, flags + 3);
    // Nothing is padded or measured here, so a short string shifts the fields after it.
    for (const std::string* field : {&rpt2, &rpt1, &your, &my, &suffix})
        appendText(result, *field);
    return result;
}

Bytes payloadOf(uint8_t sequence)
{
    // The last two bytes tell payloads apart: sequence 0x05 ends in 05 FA.
    return {0x9E, 0x8D, 0x32, 0x88, 0x26, 0x1A, 0x3F, 0x61, 0xE8, 0xA0, sequence, uint8_t(~sequence)};
}

Bytes recordPrefix(uint8_t type, uint8_t sequence)
{
    return {'D', 'S', 'V', 'T', type, 0x00, 0x15, 0x09, 0x20, 0x0A, 0x0B, 0x0C, 0xAB, 0xCD, sequence};
}

RecordingBuilder::RecordingBuilder(uint32_t recordCount)
{
    appendRecordingHead(content, recordCount);
}

RecordingBuilder RecordingBuilder::raw(const Bytes& bytes)
{
    RecordingBuilder builder(0);
    // Replaces the head that the constructor wrote, leaving exactly the given bytes.
    builder.content = bytes;
    return builder;
}

RecordingBuilder& RecordingBuilder::header(const RadioHeader& radio, CheckValue check)
{
    Bytes fields = radio.bytes();
    // Computed before the check bytes are added, so it covers the fields alone.
    const uint16_t right = headerChecksum(fields.data(), fields.size());
    switch (check) {
    case CheckValue::RIGHT:
        fields.insert(fields.end(), {uint8_t(right), uint8_t(right >> 8)});
        break;
    case CheckValue::SWAPPED:
        // High byte first: 0x1234 gives 12 34, where RIGHT gives 34 12.
        fields.insert(fields.end(), {uint8_t(right >> 8), uint8_t(right)});
        break;
    case CheckValue::ZERO:
        fields.insert(fields.end(), {0x00, 0x00});
        break;
    case CheckValue::NONE:
        fields.insert(fields.end(), {0xFF, 0xFF});
        break;
    }
    return record(0x10, 0x80, fields);
}

RecordingBuilder& RecordingBuilder::data(uint8_t sequence)
{
    return data(sequence, payloadOf(sequence));
}

RecordingBuilder& RecordingBuilder::data(uint8_t sequence, const Bytes& payload)
{
    return record(0x20, sequence, payload);
}

RecordingBuilder& RecordingBuilder::frames(uint8_t first, size_t count)
{
    // The sequence wraps at 256: first 254 with count 3 gives 254, 255, 0.
    for (size_t i = 0; i < count; ++i)
        data(uint8_t(first + i));
    return *this;
}

RecordingBuilder& RecordingBuilder::record(uint8_t type, uint8_t sequence, const Bytes& body)
{
    Bytes packet = recordPrefix(type, sequence);
    packet.insert(packet.end(), body.begin(), body.end());
    appendRecord(content, packet.data(), packet.size());
    return *this;
}

RecordingBuilder& RecordingBuilder::lengthAndPacket(uint16_t length, const Bytes& packet)
{
    // Low byte first, and not compared with the packet's size, so the two can disagree.
    content.push_back(uint8_t(length));
    content.push_back(uint8_t(length >> 8));
    return append(packet);
}

RecordingBuilder& RecordingBuilder::append(const Bytes& bytes)
{
    content.insert(content.end(), bytes.begin(), bytes.end());
    return *this;
}

RecordingBuilder& RecordingBuilder::cut(size_t count)
{
    // A count beyond the size empties the content instead of underflowing the subtraction.
    content.resize(count < content.size() ? content.size() - count : 0);
    return *this;
}

} // namespace dstar
