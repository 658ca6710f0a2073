#ifndef FUZZ_DATAGRAM_DATAGRAM_FUZZ_H
#define FUZZ_DATAGRAM_DATAGRAM_FUZZ_H

// Drives what dsvtdump's listener does with datagrams over arbitrary bytes, as a
// fuzzer hands them out: the input is cut into datagrams, each with a sender and
// an arrival time, and fed to a stream table (a few streams open at most) that
// writes its captures to memory, with the streams gone silent ended after each
// one and the rest at the end. Every stream that ends is shown as text and as
// JSON. Aborts with a line on standard error when a JSON line does not parse or
// says other than the stream's facts (its D-PRS position too), when a text
// report holds a byte below 0x20 other than its line ends or 0x7F, when a
// sentence whose check fails is taken as a position, when a stream's counts do not add up to
// the packets it was given (frames, header copies, end frame; sequence errors),
// when a capture is missing, unasked for, or does not read back through the
// recording reader to the stream's header and frames, when a stream's voice
// (decoded as its frames come, and written as a WAV file to memory) is not
// every frame and every slot lost between them, or its counts do not add up, or
// when the table holds more streams than its limit.
//
// One datagram of the input:
//   0 control: bits 0-2 the sender (of 8), bits 3-7 datagrams the kernel dropped
//     just before it   1 gap since the one before (2 bytes, big-endian, in 100 µs)
//   3 length (2 bytes, big-endian)   5 its bytes (fewer when the input ends first)

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dstar {

constexpr size_t FUZZ_SENDERS = 8;
constexpr size_t FUZZ_OPEN_STREAMS = 4;
constexpr int64_t FUZZ_GAP_UNIT_NS = 100000;

// Appends one datagram to an input as the driver reads it.
void appendFuzzDatagram(std::vector<uint8_t>& input, unsigned sender, unsigned gapUnits, unsigned drops,
                        const std::vector<uint8_t>& datagram);

void fuzzDatagrams(const uint8_t* data, size_t size);

} // namespace dstar

#endif
