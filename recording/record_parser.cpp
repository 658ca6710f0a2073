/*
 * Decides from the bytes at hand what record begins there, or why none can be read.
 * recordBytesNeeded and readRecordFrom check the same things in the same order: length field,
 * signature, then completeness. A change to one must be made in the other, or a reader would fetch
 * too little or ask for bytes that cannot matter.
 */
#include "recording/record_parser.h"

#include <algorithm>

namespace dstar {

namespace {

size_t lengthFieldOf(const uint8_t* bytes)
{
    // Low byte first: 0x2C 0x01 is 44 + 256 = 300.
    return bytes[0] | size_t(bytes[1]) << 8;
}

bool inRange(size_t length)
{
    return length >= RECORD_LENGTH_MIN && length <= RECORD_LENGTH_MAX;
}

bool hasSignature(const uint8_t* packet)
{
    return std::equal(PACKET_MAGIC, PACKET_MAGIC + sizeof PACKET_MAGIC, packet + MAGIC_OFFSET);
}

RecordRead stopped(RecordingStop stop, size_t available, size_t lengthField = 0)
{
    RecordRead record;
    record.stop = stop;
    record.available = available;
    record.lengthField = lengthField;
    return record;
}

} // namespace

size_t recordBytesNeeded(const uint8_t* bytes, size_t available)
{
    if (available < RECORD_LENGTH_SIZE)
        return RECORD_LENGTH_SIZE;
    const size_t length = lengthFieldOf(bytes);
    // Giving back available means that no further byte would change the verdict.
    if (!inRange(length))
        return available;
    const size_t prefixEnd = RECORD_LENGTH_SIZE + RECORD_PREFIX_LENGTH;
    if (available < prefixEnd)
        return prefixEnd;
    if (!hasSignature(bytes + RECORD_LENGTH_SIZE))
        return available;
    // For a 27-byte packet the answers run 2, 17, 29. The maximum keeps the result from falling
    // below available when later records are already in memory.
    return std::max(available, RECORD_LENGTH_SIZE + length);
}

RecordRead readRecordFrom(const uint8_t* bytes, size_t available)
{
    if (available == 0)
        return stopped(RecordingStop::END_OF_FILE, available);
    if (available < RECORD_LENGTH_SIZE)
        return stopped(RecordingStop::CUT_SHORT, available);
    const size_t length = lengthFieldOf(bytes);
    if (!inRange(length))
        return stopped(RecordingStop::LENGTH_OUT_OF_RANGE, available, length);
    const uint8_t* packet = bytes + RECORD_LENGTH_SIZE;
    const size_t packetAvailable = available - RECORD_LENGTH_SIZE;
    // Checked before completeness, so a foreign packet is reported as BAD_SIGNATURE even when its
    // body is missing. With less than a whole prefix it counts as CUT_SHORT.
    if (packetAvailable >= RECORD_PREFIX_LENGTH && !hasSignature(packet)) {
        RecordRead record = stopped(RecordingStop::BAD_SIGNATURE, available, length);
        std::copy(packet + MAGIC_OFFSET, packet + MAGIC_OFFSET + sizeof PACKET_MAGIC,
                  record.signatureFound.begin());
        return record;
    }
    if (packetAvailable < length)
        return stopped(RecordingStop::CUT_SHORT, available, length);

    RecordRead record;
    // Each type other than RECORD_TYPE_HEADER counts as data, 0x11 for example.
    record.type = packet[RECORD_TYPE_OFFSET] == RECORD_TYPE_HEADER ? RECORD_HEADER : RECORD_DATA;
    record.size = RECORD_LENGTH_SIZE + length;
    record.sequence = packet[RECORD_SEQUENCE_OFFSET];
    record.body = packet + RECORD_PREFIX_LENGTH;
    record.bodyLength = length - RECORD_PREFIX_LENGTH;
    return record;
}

bool readRecordingHead(const uint8_t* bytes, size_t available, uint32_t& recordCount)
{
    if (available < RECORDING_HEAD_LENGTH ||
        !std::equal(RECORDING_MAGIC, RECORDING_MAGIC + RECORDING_MAGIC_LENGTH, bytes))
        return false;
    // Set only once the magic matches; on false the caller's value stays as it was.
    recordCount = 0;
    for (size_t i = 0; i < RECORD_COUNT_LENGTH; ++i)
        recordCount = recordCount << 8 | bytes[RECORDING_MAGIC_LENGTH + i];
    return true;
}

} // namespace dstar
