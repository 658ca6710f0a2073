/*
 * Cuts arbitrary bytes into timed datagrams from a few made-up senders, feeds them to a
 * StreamTable with its capture and voice writers, and aborts where the outcome differs from a
 * simple model of it. fuzzDatagrams decodes the input and hands each datagram to Driver, which
 * keeps one Expected for each open stream, keyed by sender and stream identifier. When the table
 * reports a stream as finished, its counts, capture, WAV file and text and JSON reports are
 * checked against that Expected, which is then erased. After each datagram the silent streams are
 * ended at the same clock time, and at the end of the input whatever is still open is closed, so
 * the model has to end up empty.
 */
#include "fuzz/datagram/datagram_fuzz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "dsvtdump/capture_writer.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_table.h"
#include "dsvtdump/voice_writer.h"
#include "link/packet_layout.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"
#include "slow_data/position.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

// One byte for sender and drops, two for the gap and two for the length, the last two pairs
// big-endian; appendFuzzDatagram writes the same five.
constexpr size_t DATAGRAM_HEAD = 5;
// A fixed start instead of the real clock, so that an input gives the same times on every run.
constexpr int64_t START_NS = 1700000000LL * 1000000000;

// Aborting is what makes libFuzzer keep the input as a finding. Being noreturn also lets keyOf end
// in a call to it without returning a value.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "datagram fuzz: %s\n", what);
    std::abort();
}

// Does not return when the condition is false, so the code after a check may rely on it, as where
// an iterator is dereferenced once it was checked against end().
void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

DatagramSender senderOf(unsigned index)
{
    // Two hosts, four ports each: the same port from another host is another sender.
    return {index < 4 ? 0x7F000001u : 0x0A000002u, uint16_t(41000 + index % 4)};
}

// Tells the packets that belong to a stream from strays. Only after this holds are the stream
// identifier, kind and sequence bytes of a datagram read.
bool isLinkPacket(const uint8_t* bytes, size_t length)
{
    return isPacketOfKind(bytes, length, PACKET_KIND_HEADER) ||
        isPacketOfKind(bytes, length, PACKET_KIND_VOICE);
}

// What the driver knows of a stream from the packets it gave the table.
struct Expected {
    // Every link packet of the stream, the end frame included, so that the stream's separate
    // counts can be added up against it.
    size_t packets = 0;
    size_t headers = 0;
    size_t frames = 0;
    bool ended = false;
    std::vector<uint8_t> firstHeader;           // empty until a header came
    std::vector<std::vector<uint8_t>> captured; // data frames after the first header
};

using Key = std::pair<unsigned, uint16_t>; // sender, stream identifier

// Takes link packets only, as it reads the kind and sequence bytes without looking at the length.
void apply(Expected& expected, const uint8_t* bytes, size_t length)
{
    ++expected.packets;
    if (bytes[KIND_OFFSET] == PACKET_KIND_HEADER) {
        ++expected.headers;
        // Later headers are counted but not kept: the capture has to hold the first one, whatever
        // the others say.
        if (expected.firstHeader.empty())
            expected.firstHeader.assign(bytes, bytes + length);
        return;
    }
    // The end frame only sets the flag. It is not a data frame, so it is neither in frames nor
    // expected in the capture.
    if (bytes[SEQUENCE_OFFSET] & END_OF_STREAM_FLAG) {
        expected.ended = true;
        return;
    }
    ++expected.frames;
    // A frame that comes before any header counts as a frame but is not expected in the capture,
    // which begins with the header. With two frames, a header and three more frames, frames is 5
    // and captured holds 3.
    if (!expected.firstHeader.empty())
        expected.captured.emplace_back(bytes, bytes + length);
}

// The capture read back as the replayer reads it: the head, a header record that
// is the first header copy, then one data record per frame with its sequence byte
// and payload, to the end of the file.
void checkCapture(const std::vector<uint8_t>& file, const Expected& expected)
{
    uint32_t count = 0;
    check(readRecordingHead(file.data(), file.size(), count), "a capture has no recording head");
    check(count == 1 + expected.captured.size(), "a capture's head counts other than its records");
    size_t offset = RECORDING_HEAD_LENGTH;
    // Record 0 is the header and record n is captured frame n - 1, so two captured frames make
    // three rounds, matching the head's count of 1 + 2.
    for (size_t record = 0; record <= expected.captured.size(); ++record) {
        const RecordRead read = readRecordFrom(file.data() + offset, file.size() - offset);
        const std::vector<uint8_t>& packet =
            record == 0 ? expected.firstHeader : expected.captured[record - 1];
        check(read.type == (record == 0 ? RECORD_HEADER : RECORD_DATA),
              "a capture's record is of another kind");
        check(read.sequence == packet[SEQUENCE_OFFSET], "a capture's record has another sequence byte");
        // The lengths are compared first, so that std::equal does not run past the record's body.
        check(read.bodyLength == packet.size() - VOICE_OFFSET &&
                  std::equal(packet.begin() + VOICE_OFFSET, packet.end(), read.body),
              "a capture's record has another body");
        offset += read.size;
    }
    // A read at the very end has to find no record and call that the end of the file, not a
    // damaged record; the offset shows that the record sizes add up to the whole file.
    const RecordRead end = readRecordFrom(file.data() + offset, file.size() - offset);
    check(end.type == RECORD_NONE && end.stop == RecordingStop::END_OF_FILE && offset == file.size(),
          "a capture goes on after its last frame");
}

// The JSON position object against the sentence the report found.
void checkPosition(const nlohmann::json& position, const SentenceFound& sentence)
{
    check(position.is_null() != sentence.found, "a JSON line says otherwise of the position");
    if (!sentence.found)
        return;
    check(position.is_object() && position.size() == 10, "a JSON position has other fields");
    // A sentence that was cut short has no check to judge, so null stands there instead of true or
    // false.
    check(sentence.cut ? position["crc_holds"].is_null() : position["crc_holds"] == sentence.reading.crcHolds,
          "a JSON position says otherwise of the check");
    // A reason is given exactly when the sentence could not be read as a report; the sentence's
    // own text is there either way.
    check(position["sentence"].is_string() &&
              position["reason"].is_null() == (sentence.reading.report != nullptr),
          "a JSON position says otherwise of the sentence");
    const char* const parts[] = {"latitude", "longitude", "locator", "symbol", "comment", "source"};
    for (const char* part : parts)
        check(position[part].is_null() == (sentence.reading.report == nullptr),
              "a JSON position gives a part of a sentence it did not read");
    if (!sentence.reading.report)
        return;
    const DprsReport& report = *sentence.reading.report;
    // The JSON gives degrees as a floating-point number while the report holds whole hundredths,
    // so the product is rounded before it is compared; a plain equality could fail on the last
    // bits.
    check(std::lround(position["latitude"].get<double>() * HUNDREDTHS_PER_DEGREE) ==
                  report.station.position.latitude &&
              std::lround(position["longitude"].get<double>() * HUNDREDTHS_PER_DEGREE) ==
                  report.station.position.longitude,
          "a JSON position is elsewhere than the sentence's");
    check(report.station.position.latitude >= -90 * HUNDREDTHS_PER_DEGREE &&
              report.station.position.latitude <= 90 * HUNDREDTHS_PER_DEGREE &&
              report.station.position.longitude >= -180 * HUNDREDTHS_PER_DEGREE &&
              report.station.position.longitude <= 180 * HUNDREDTHS_PER_DEGREE,
          "a position off the globe");
    check(position["locator"].get<std::string>().size() == 6, "a locator is not six characters");
    // Negative seconds stand for a report that carries no time.
    check(position["time"].is_null() == (report.secondsOfDay < 0),
          "a JSON position says otherwise of the time");
}

// The stream's voice, decoded as it came: one WAV file a stream, of every frame
// and every slot lost between frames, and the counts of the report.
void checkVoice(const FinishedStream& stream, const VoiceWriter& voices)
{
    const StreamFacts& facts = stream.report->facts();
    check(facts.voiceFrames == facts.frames, "a stream decoded other frames than it took");
    check(facts.uncorrectableFrames <= facts.voiceFrames, "more frames uncorrectable than decoded");
    // Between two frames that follow each other at most 19 slots can be counted as lost, so 3
    // frames allow 2 * 19 = 38. Without frames the limit is 0, and the condition keeps the
    // subtraction from going below zero.
    check(facts.missingFrames <= 19 * (facts.frames > 0 ? facts.frames - 1 : 0),
          "more frames lost than the numbering of a stream's frames can say");
    check((stream.report->lastVoice() != nullptr) == (facts.frames > 0),
          "a stream's voice without its frames");
    // Looked up for every finished stream, so one that had only headers must have a voice file
    // too, holding no samples.
    const auto file = voices.files().find(stream.voiceFile);
    check(file != voices.files().end(), "a stream's voice is not where it says");
    WavContents contents;
    std::string reason;
    check(readWav(file->second, contents, reason) && contents.sampleRate == VOICE_SAMPLE_RATE &&
              contents.channels == 1,
          "a stream's voice is not a WAV file of 8 kHz mono");
    // Lost slots take up time in the file like frames: 3 frames with 2 slots lost between them
    // make 5 * VOICE_FRAME_SAMPLES samples.
    check(contents.samples.size() == (facts.frames + facts.missingFrames) * VOICE_FRAME_SAMPLES &&
              contents.samples.size() == stream.voiceSamples,
          "a stream's voice file is not its frames and lost slots");
}

// Expects the stream's last packet to be applied to expected already, since the end frame is part
// of the packet count. dropsSoFar is the running total at the time the stream finished.
void checkFinished(const FinishedStream& stream, const Expected& expected, const CaptureWriter& writer,
                   const VoiceWriter& voices, uint32_t dropsSoFar)
{
    const StreamFacts& facts = stream.report->facts();
    check(facts.frames == expected.frames, "a stream counts other frames than it was given");
    // A header that differs from the first is no copy of it, but counted apart.
    check(facts.headerCopies + facts.changedCopies == expected.headers,
          "a stream counts other headers than it was given");
    check((facts.changedHeader != nullptr) == (facts.changedCopies > 0),
          "a stream's changed header and its count disagree");
    check(facts.ended == expected.ended && facts.ended == (stream.end == StreamEnd::END_FRAME),
          "a stream ended otherwise than by the end frame it was given");
    // For example, 2 equal headers, 1 changed header, 5 frames and an end frame are 9 packets. A
    // packet counted twice or not at all breaks the sum.
    check(facts.frames + facts.headerCopies + facts.changedCopies + (facts.ended ? 1 : 0) == expected.packets,
          "a stream's frames, header copies and end frame do not add up to its packets");
    // An error lies between a frame and the one before it, so the first frame cannot make one.
    check(facts.sequenceErrors <= (facts.frames > 0 ? facts.frames - 1 : 0),
          "a stream has more sequence errors than frames after its first");
    check((facts.header != nullptr) == (facts.headerCopies > 0), "a stream's header and its copies disagree");
    check(!facts.timed || facts.frames > 0, "a stream without frames is timed");
    check(stream.kernelDrops <= dropsSoFar, "a stream counts more drops than the kernel made");
    check(stream.report->slowData().message().size() == 20, "a message is not 20 characters");
    size_t blocks = 0;
    for (const auto& kind : stream.report->slowData().otherBlocks())
        blocks += kind.second;
    // A block takes two frames, and an odd frame left over completes none: 5 frames give at most 2
    // blocks.
    check(blocks <= facts.frames / 2, "more slow-data blocks than pairs of frames");

    // A file is due only when there is both a header and a frame after it. Headers alone, or
    // frames that all came before the header, must leave the capture's name empty.
    const bool written = !expected.firstHeader.empty() && !expected.captured.empty();
    check(stream.captureFile.empty() != written,
          "a stream was written without a header and a frame, or not "
          "with them");
    if (written) {
        const auto file = writer.files().find(stream.captureFile);
        check(file != writer.files().end(), "a stream's capture is not where it says");
        checkCapture(file->second, expected);
    }

    checkVoice(stream, voices);

    const std::string text = reportText(stream, true, true);
    check(text.compare(0, 7, "stream ") == 0, "a text report does not begin with the stream");
    // Bytes from the air end up in this text, and a control byte among them could act on a
    // terminal. The casts matter where char is signed: a byte of 0x80 or more would be negative
    // there and count as below 0x20.
    for (const char byte : text)
        check((uint8_t(byte) >= 0x20 || byte == '\n') && uint8_t(byte) != 0x7F,
              "a text report holds a control byte other than its line ends");
    const SentenceFound sentence = stream.report->sentence();
    check((text.find("\n  position: ") != std::string::npos) == sentence.found,
          "a text report says otherwise of the position");
    // A report may be present only when the sentence is whole and its check holds, so a damaged
    // position is not passed on as a real one.
    check(!sentence.reading.report || (sentence.reading.crcHolds && !sentence.cut),
          "a sentence whose check fails or that was cut short is taken as a position");
    check((text.find("\n  voice: ") != std::string::npos) == (facts.frames > 0) &&
              text.find("\n  voice written to " + stream.voiceFile) != std::string::npos,
          "a text report says otherwise of the voice");
    const std::string line = reportJson(stream, true, true);
    check(line.find('\n') == std::string::npos, "a JSON report takes more than a line");
    // With exceptions turned off, a line that does not parse comes back as a discarded value,
    // which the next check turns into a failure with its own message.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    check(!object.is_discarded(), "a JSON line does not parse");
    check(object["frames"] == facts.frames && object["sequence_errors"] == facts.sequenceErrors &&
              object["end_frame"] == facts.ended && object["kernel_drops"] == stream.kernelDrops,
          "a JSON line says other counts than the stream's");
    check(object["header"].is_null() == (facts.header == nullptr),
          "a JSON line says otherwise of the header");
    check(object["capture"].is_null() == stream.captureFile.empty(),
          "a JSON line says otherwise of the capture");
    check(object["voice_frames"] == facts.voiceFrames && object["corrected_bits"] == facts.correctedBits &&
              object["uncorrectable_frames"] == facts.uncorrectableFrames &&
              object["missing_frames"] == facts.missingFrames && object["voice_file"] == stream.voiceFile,
          "a JSON line says otherwise of the voice");
    check(object["text"].is_null() != stream.report->slowData().hasMessage(),
          "a JSON line says otherwise of the message");
    checkPosition(object["position"], sentence);
}

class Driver {
public:
    // The table is given pointers to both writers. Members are built in the order they are
    // declared, so the writers have to stay declared before the table, which also makes them
    // outlive it.
    Driver()
        : drops(0), writer("capture.dvtool", true), voices("voice.wav", true),
          table(&writer, FUZZ_OPEN_STREAMS, &voices)
    {
    }

    // Gives one datagram to the table, then brings the model to the same state. The table may
    // finish streams during the call, but only for two reasons: this datagram was the stream's end
    // frame, or a stream had to make room for a new one.
    void take(const DatagramSender& sender, unsigned senderIndex, int64_t atNs, const uint8_t* bytes,
              size_t length)
    {
        std::vector<FinishedStream> finished;
        std::string error;
        check(table.add(bytes, length, sender, atNs, atNs, drops, finished, error),
              "the table refused a datagram");
        const bool link = isLinkPacket(bytes, length);
        // The identifier is read only from a link packet; a stray gets an empty key and is not
        // applied to any stream.
        const Key key = link ? Key(senderIndex, packetStreamId(bytes)) : Key();
        bool consumed = false;
        for (const FinishedStream& stream : finished) {
            const Key ended = keyOf(stream);
            if (stream.end == StreamEnd::END_FRAME) {
                check(link && ended == key, "a stream ended by another's datagram");
                // The end frame is applied before the stream is checked, as its counts already
                // include it. consumed then keeps the datagram from being applied again below,
                // which would bring the erased stream back into the model.
                apply(expected[key], bytes, length);
                consumed = true;
            } else {
                // The stream that made room must be one the model knows, while the datagram's own
                // stream must not be open yet: a packet of an open stream needs no room.
                check(stream.end == StreamEnd::LIMIT && expected.count(ended) && !expected.count(key),
                      "a stream was ended other than to make room for a new one");
            }
            checkFinished(stream, expected[ended], writer, voices, drops);
            expected.erase(ended);
        }
        if (link && !consumed)
            apply(expected[key], bytes, length);
        // Equal sizes after every datagram show at once when the table loses a stream or keeps one
        // that was reported as finished.
        check(table.openStreams() <= FUZZ_OPEN_STREAMS && table.openStreams() == expected.size(),
              "the table holds other streams than it was given");
    }

    void silence(int64_t nowNs)
    {
        std::vector<FinishedStream> finished;
        std::string error;
        check(table.endSilent(nowNs, finished, error), "ending the silent streams failed");
        finish(finished, StreamEnd::SILENCE);
    }

    void end()
    {
        std::vector<FinishedStream> finished;
        std::string error;
        check(table.finishAll(finished, error), "ending the open streams failed");
        finish(finished, StreamEnd::CLOSED);
        // Every stream the model still held must have come back from finishAll; one left here was
        // dropped by the table without a report.
        check(expected.empty(), "streams are left open");
        ListenCounts counts;
        counts.received = table.datagrams();
        counts.dropped = table.kernelDrops();
        counts.endedAtLimit = table.endedAtLimit();
        check(listenSummary(counts, FUZZ_OPEN_STREAMS).compare(0, 10, "dsvtdump: ") == 0,
              "the summary is not dsvtdump's");
    }

    // The running total of drops, not those of one datagram: fuzzDatagrams adds to it before each
    // take.
    uint32_t drops;
    StreamTable& streams() { return table; }

private:
    // A finished stream names its sender only as text, so the sender's index is found by writing
    // out each possible sender and comparing.
    Key keyOf(const FinishedStream& stream) const
    {
        for (unsigned index = 0; index < FUZZ_SENDERS; ++index) {
            if (senderText(senderOf(index)) == stream.source)
                return Key(index, stream.report->facts().streamId);
        }
        fail("a stream came from a sender that sent nothing");
    }

    void finish(const std::vector<FinishedStream>& finished, StreamEnd end)
    {
        for (const FinishedStream& stream : finished) {
            const Key key = keyOf(stream);
            check(stream.end == end && expected.count(key), "a stream ended otherwise than asked");
            checkFinished(stream, expected[key], writer, voices, drops);
            expected.erase(key);
        }
    }

    CaptureWriter writer;
    VoiceWriter voices;
    StreamTable table;
    std::map<Key, Expected> expected;
};

} // namespace

// Writes what fuzzDatagrams reads. Sender 2 with 5 drops gives the first byte 2 | 5 << 3 = 42, and
// 42 >> 3 is 5 again. Drops are kept modulo 32; gapUnits and the datagram's size have to fit in 16
// bits, as only their low two bytes are written.
void appendFuzzDatagram(std::vector<uint8_t>& input, unsigned sender, unsigned gapUnits, unsigned drops,
                        const std::vector<uint8_t>& datagram)
{
    input.push_back(uint8_t((sender % FUZZ_SENDERS) | (drops % 32) << 3));
    input.push_back(uint8_t(gapUnits >> 8));
    input.push_back(uint8_t(gapUnits));
    input.push_back(uint8_t(datagram.size() >> 8));
    input.push_back(uint8_t(datagram.size()));
    input.insert(input.end(), datagram.begin(), datagram.end());
}

void fuzzDatagrams(const uint8_t* data, size_t size)
{
    Driver driver;
    int64_t nowNs = START_NS;
    size_t fed = 0;
    size_t strays = 0;
    // A rest shorter than a head is ignored. The condition also keeps the subtraction below from
    // wrapping, and each round moves on by at least five bytes, even when a datagram is empty.
    for (size_t offset = 0; offset + DATAGRAM_HEAD <= size;) {
        const uint8_t* head = data + offset;
        const unsigned sender = head[0] % FUZZ_SENDERS;
        driver.drops += head[0] >> 3;
        nowNs += (int64_t(head[1]) << 8 | head[2]) * FUZZ_GAP_UNIT_NS;
        // The stated length is cut to what the input still holds, so any bytes make a valid run:
        // in an input of 12 bytes, a first head that says 300 gets the 7 bytes left.
        const size_t length = std::min(size_t(head[3]) << 8 | head[4], size - offset - DATAGRAM_HEAD);
        const uint8_t* bytes = head + DATAGRAM_HEAD;
        driver.take(senderOf(sender), sender, nowNs, bytes, length);
        ++fed;
        strays += isLinkPacket(bytes, length) ? 0 : 1;
        // Runs after the datagram was taken, at the same time, so a packet that arrives after a
        // long gap reaches the table before its stream can be ended as silent.
        driver.silence(nowNs);
        offset += DATAGRAM_HEAD + length;
    }
    // Strays count as datagrams as well, so fed includes them.
    check(driver.streams().datagrams() == fed && driver.streams().strays() == strays,
          "the table counts other datagrams than it was given");
    driver.end();
}

} // namespace dstar
