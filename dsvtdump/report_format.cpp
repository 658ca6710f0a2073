/*
 * Turns what is known of a stream into text for a person or one line of JSON. The text is built by
 * appending whole lines to a string, and the longer reports begin with the plain stream's report
 * and add their own lines after it. The JSON reports share reportObject, whose object is still
 * open for more fields until line() is called. Names and radio bytes pass through terminalText on
 * their way into the text. In the JSON, radio bytes pass through utf8Of, while sources and file
 * names go in as they are.
 */
#include "dsvtdump/report_format.h"

#include <cstdio>

#include "dsvtdump/json_line.h"
#include "dsvtdump/terminal_text.h"
#include "link/frame_clock.h"
#include "slow_data/position.h"

namespace dstar {

namespace {

// Two digits and the terminating zero fill the three bytes exactly, which holds because a uint8_t
// never needs a third digit.
std::string hexByte(uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// High byte first, so 0x1234 gives "1234", with leading zeros kept.
std::string hexId(uint16_t value)
{
    return hexByte(uint8_t(value >> 8)) + hexByte(uint8_t(value));
}

// Takes the whole array, so padding spaces and zero bytes stay in the string. Callers escape or
// convert the result before it is shown.
template <size_t N>
std::string fieldText(const std::array<uint8_t, N>& field)
{
    return std::string(field.begin(), field.end());
}

// Latin-1 bytes (callsigns and the message as radios show them) as UTF-8.
std::string utf8Of(const std::string& latin1)
{
    std::string text;
    for (const char byte : latin1) {
        // Where char is signed, 0xE9 would be negative, pass the test below and be copied as a
        // lone byte, which is not valid UTF-8.
        const uint8_t code = uint8_t(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            // The top two bits go in the lead byte and the low six in the next: 0xE9 gives 0xC0 |
            // 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            text += char(0xC0 | code >> 6);
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

const char* verdictText(ChecksumVerdict verdict)
{
    switch (verdict) {
    case ChecksumVerdict::OK:
        return "ok";
    case ChecksumVerdict::BAD:
        return "bad";
    case ChecksumVerdict::NONE:
        // Leaves the switch for the return below it, which also catches a value outside the
        // enumeration.
        break;
    }
    return "none";
}

// From the first packet to the last as they arrived; for a recording, the time
// its frames take to play.
int64_t durationNsOf(const StreamFacts& facts)
{
    // The frame count is widened before the multiplication, so a long recording's nanoseconds are
    // worked out in 64 bits.
    return facts.arrivalTimes ? facts.lastNs - facts.firstNs : int64_t(facts.frames) * FRAME_PERIOD_NS;
}

std::string milliseconds(int64_t ns)
{
    char text[32];
    // Divides as double to keep the tenths: 1700000 ns gives "1.7 ms". The largest int64_t has 13
    // digits before the point in milliseconds, so 32 bytes are enough.
    std::snprintf(text, sizeof text, "%.1f ms", double(ns) / double(NS_PER_MS));
    return text;
}

// How late the frames came: "late by at most 1.7 ms, 0.3 ms on average"; where
// even the latest frame came before its slot, "early by at least ...".
std::string latenessText(int64_t maximumNs, int64_t meanNs)
{
    // The maximum and the mean choose their words separately, since a stream can have one late
    // frame and still be early on average: 1 ms and -0.5 ms give "late by at most 1.0 ms, 0.5 ms
    // early on average". Zero counts as late.
    std::string text = maximumNs >= 0 ? "late by at most " + milliseconds(maximumNs)
                                      : "early by at least " + milliseconds(-maximumNs);
    return text + ", " +
        (meanNs >= 0 ? milliseconds(meanNs) + " on average" : milliseconds(-meanNs) + " early on average");
}

// "51.5073 N" and "0.1278 W": degrees to four places, which tell every
// hundredth of a minute apart.
std::string degreesText(int32_t hundredths, char positive, char negative)
{
    char text[32];
    // The letter carries the sign, so the number is made positive first. A degree is 6000
    // hundredths of a minute: -767 becomes 767 / 6000 = 0.1278 with the negative letter. Zero
    // takes the positive one.
    std::snprintf(text, sizeof text, "%.4f %c", degreesOf(hundredths < 0 ? -hundredths : hundredths),
                  hundredths < 0 ? negative : positive);
    return text;
}

// "12:34:56"; empty for a sentence without a time.
std::string timeOfDay(int32_t secondsOfDay)
{
    // A negative value marks a missing time; 0 is midnight and is shown as "00:00:00".
    if (secondsOfDay < 0)
        return "";
    char text[16];
    // For 45296: 45296 / 3600 = 12 hours, 45296 / 60 = 754 and 754 % 60 = 34 minutes, 45296 % 60 =
    // 56 seconds.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(secondsOfDay / 3600), int(secondsOfDay / 60 % 60),
                  int(secondsOfDay % 60));
    return text;
}

// Shared by the text and the JSON, so that both give the same reason.
const char CUT_SHORT[] = "cut short by the stream's end";

std::string counted(size_t count, const char* one, const char* many)
{
    // Zero takes the plural, as in "0 frames".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "  voice written to x.wav", and the frames lost that it holds as silence.
std::string voiceFileText(const std::string& fileName, const StreamFacts& facts)
{
    std::string text = "  voice written to " + terminalText(fileName);
    if (facts.missingFrames > 0)
        text += ", with " + counted(facts.missingFrames, "missing frame", "missing frames") + " as silence";
    return text + "\n";
}

// The line of the stream's D-PRS sentence; empty where it carries none.
std::string positionText(const SentenceFound& found)
{
    if (!found.found)
        return "";
    // The tail shared by the lines of sentences that gave no position: there the raw sentence is
    // shown, escaped, so the reader can judge it. A sentence that was read is shown by its fields
    // instead.
    const std::string bytes = ": \"" + terminalText(found.sentence) + "\"\n";
    // Tested before the CRC, because a sentence without its end would otherwise be reported as a
    // failed check. The std::string is needed: two character arrays cannot be joined with +.
    if (found.cut)
        return std::string("  position: ") + CUT_SHORT + bytes;
    if (!found.reading.crcHolds)
        return "  position: CRC fails" + bytes;
    // The check held but the content is not a position that could be read, such as a status
    // report; the reader's reason says why.
    if (!found.reading.report)
        return "  position: not read (" + found.reading.reason + ")" + bytes;
    // Safe to dereference only after the test above.
    const DprsReport& report = *found.reading.report;
    const Position& position = report.station.position;
    std::string text = "  position: " + degreesText(position.latitude, 'N', 'S') + " " +
        degreesText(position.longitude, 'E', 'W') + " (" + maidenheadLocator(position) + "), symbol " +
        terminalText(report.station.symbol) + ", from " + terminalText(report.source);
    if (report.secondsOfDay >= 0)
        text += " at " + timeOfDay(report.secondsOfDay) + " UTC";
    return text + ", comment \"" + terminalText(report.station.comment) + "\"\n";
}

// Writes the same ten keys in the same order on every path, with null for what is not known, so a
// script can look up a key without first asking how the reading went.
JsonLine positionObject(const SentenceFound& found)
{
    JsonLine object;
    // With its end lost the check could be neither passed nor failed, so the value is null instead
    // of false.
    if (found.cut)
        object.null("crc_holds");
    else
        object.boolean("crc_holds", found.reading.crcHolds);
    if (found.reading.report) {
        const DprsReport& report = *found.reading.report;
        const Position& position = report.station.position;
        // Degrees keep their sign here and have no letter: south and west are negative, so -203213
        // gives about -33.8688.
        object.real("latitude", degreesOf(position.latitude))
            .real("longitude", degreesOf(position.longitude))
            .text("locator", maidenheadLocator(position))
            .text("symbol", utf8Of(report.station.symbol))
            .text("comment", utf8Of(report.station.comment))
            .text("source", utf8Of(report.source));
        if (report.secondsOfDay >= 0)
            object.text("time", timeOfDay(report.secondsOfDay));
        else
            object.null("time");
    } else {
        object.null("latitude")
            .null("longitude")
            .null("locator")
            .null("symbol")
            .null("comment")
            .null("source")
            .null("time");
    }
    // Given for a readable sentence too, unlike in the text report.
    object.text("sentence", utf8Of(found.sentence));
    // Null exactly when a report was read, so a reason always explains the nulls above.
    if (found.reading.report)
        object.null("reason");
    else
        object.text("reason", found.cut ? CUT_SHORT : found.reading.reason);
    return object;
}

} // namespace

std::string voiceText(const StreamFacts& facts)
{
    // Each count picks its own singular or plural. Zero counts are written out too; leaving the
    // line out for a stream without voice is up to the caller.
    return "  voice: " + counted(facts.voiceFrames, "frame", "frames") + " decoded, " +
        counted(facts.correctedBits, "bit error", "bit errors") + " corrected, " +
        counted(facts.uncorrectableFrames, "frame", "frames") + " not correctable\n";
}

std::string reportText(const StreamReport& report, const std::string& source)
{
    const StreamFacts& facts = report.facts();
    // Each part below ends its own line, so the longer reports can append to the result directly.
    std::string text = "stream " + hexId(facts.streamId) + " from " + terminalText(source) + "\n";
    if (facts.header) {
        const StreamHeader& header = *facts.header;
        text += "  header: flags " + hexByte(header.flag1) + " " + hexByte(header.flag2) + " " +
            hexByte(header.flag3) + ", my " + terminalText(fieldText(header.myCall)) + "/" +
            terminalText(fieldText(header.mySuffix)) + ", your " + terminalText(fieldText(header.yourCall)) +
            ", rpt1 " + terminalText(fieldText(header.rpt1Call)) + ", rpt2 " +
            terminalText(fieldText(header.rpt2Call)) + ", checksum " + verdictText(facts.checksum) + ", " +
            std::to_string(facts.headerCopies) + (facts.headerCopies == 1 ? " copy\n" : " copies\n");
    } else {
        text += "  header: none came\n";
    }
    // The line stays open over the next steps and gets its newline after the lateness. Without
    // frames there is no first or last sequence to name, so that part is left out.
    text += "  frames: " + std::to_string(facts.frames);
    if (facts.frames > 0)
        text += ", sequence " + hexByte(facts.firstSequence) + " to " + hexByte(facts.lastSequence) + ", " +
            std::to_string(facts.sequenceErrors) +
            (facts.sequenceErrors == 1 ? " sequence error" : " sequence errors");
    if (facts.ended)
        text += ", end frame " + hexByte(facts.endSequence);
    else if (facts.arrivalTimes) // a recording has none: the replayer adds its own
        text += ", no end frame";
    text += ", " + milliseconds(durationNsOf(facts));
    // The mean divides by the frame count, so a timed stream must have at least one frame. The
    // cast keeps the division signed: with an unsigned divisor a negative total, from early
    // frames, would turn into a huge number.
    if (facts.timed)
        text += ", " + latenessText(facts.maximumLatenessNs, facts.totalLatenessNs / int64_t(facts.frames));
    text += "\n";
    // Must come straight after the frames line; the tests find it there.
    if (facts.voiceFrames > 0)
        text += voiceText(facts);
    if (report.slowData().hasMessage())
        text += "  text: \"" + terminalText(report.slowData().message()) + "\"\n";
    text += positionText(report.sentence());
    // One line for each kind of block, the count first and the kind in hex: a 59-byte position
    // sentence in blocks of five gives "12 blocks of kind 30".
    for (const auto& kind : report.slowData().otherBlocks())
        text +=
            "  slow data: " + std::to_string(kind.second) + " blocks of kind " + hexByte(kind.first) + "\n";
    return text;
}

namespace {

// Returns the object and not its line, so that listening and inspection can add their fields
// first.
JsonLine reportObject(const StreamReport& report, const std::string& source)
{
    const StreamFacts& facts = report.facts();
    JsonLine object;
    // The source skips utf8Of because a file name may already be UTF-8: converting again would
    // turn C3 A9 into C3 83 C2 A9.
    object.text("stream_id", hexId(facts.streamId)).text("source", source);
    if (facts.header) {
        const StreamHeader& header = *facts.header;
        JsonLine fields;
        fields
            .text("flags", hexByte(header.flag1) + " " + hexByte(header.flag2) + " " + hexByte(header.flag3))
            .text("my_call", utf8Of(fieldText(header.myCall)))
            .text("my_suffix", utf8Of(fieldText(header.mySuffix)))
            .text("your_call", utf8Of(fieldText(header.yourCall)))
            .text("rpt1_call", utf8Of(fieldText(header.rpt1Call)))
            .text("rpt2_call", utf8Of(fieldText(header.rpt2Call)))
            .text("checksum", verdictText(facts.checksum))
            .number("copies", facts.headerCopies);
        object.object("header", fields);
    } else {
        object.null("header");
    }
    object.number("frames", facts.frames);
    // Null, since 0 is a real sequence number. These are JSON numbers, so an end frame shown as 40
    // in the text is 64 here.
    if (facts.frames > 0)
        object.number("first_sequence", facts.firstSequence).number("last_sequence", facts.lastSequence);
    else
        object.null("first_sequence").null("last_sequence");
    object.number("sequence_errors", facts.sequenceErrors).boolean("end_frame", facts.ended);
    if (facts.ended)
        object.number("end_sequence", facts.endSequence);
    else
        object.null("end_sequence");
    object.real("duration_ms", double(durationNsOf(facts)) / double(NS_PER_MS));
    // Negative values mean early. The mean is divided as double and keeps the fraction that the
    // text's whole-nanosecond division drops.
    if (facts.timed)
        object.real("lateness_max_ms", double(facts.maximumLatenessNs) / double(NS_PER_MS))
            .real("lateness_mean_ms",
                  double(facts.totalLatenessNs) / double(facts.frames) / double(NS_PER_MS));
    else
        object.null("lateness_max_ms").null("lateness_mean_ms");
    if (report.slowData().hasMessage())
        object.text("text", utf8Of(report.slowData().message()));
    else
        object.null("text");
    const SentenceFound found = report.sentence();
    if (found.found)
        object.object("position", positionObject(found));
    else
        object.null("position");
    // Keys look like "0x30" and values are block counts. With no such blocks the object is empty,
    // not null.
    JsonLine others;
    for (const auto& kind : report.slowData().otherBlocks())
        others.number(("0x" + hexByte(kind.first)).c_str(), kind.second);
    object.object("other_slow_data", others);
    // Present even when zero, where the text would leave out the voice line.
    object.number("voice_frames", facts.voiceFrames)
        .number("corrected_bits", facts.correctedBits)
        .number("uncorrectable_frames", facts.uncorrectableFrames)
        .number("missing_frames", facts.missingFrames);
    return object;
}

} // namespace

std::string reportJson(const StreamReport& report, const std::string& source)
{
    return reportObject(report, source).line();
}

std::string reportText(const FinishedStream& stream, bool capturing, bool voicing)
{
    std::string text = reportText(*stream.report, stream.source);
    // The count covers the time the stream was open and not the stream itself, so the wording
    // claims no more than that some may be its own.
    if (stream.kernelDrops > 0)
        text += "  the kernel dropped " + std::to_string(stream.kernelDrops) +
            " datagrams while it was open: some may have been its own\n";
    if (stream.end == StreamEnd::LIMIT)
        text += "  ended early: " + std::to_string(StreamTable::MAX_OPEN_STREAMS) + " streams were open\n";
    // The flag is needed beside the name: an empty name alone could not tell "no capture was asked
    // for" from "nothing was written".
    if (capturing)
        text += stream.captureFile.empty() ? "  not written: no header and frame came\n"
                                           : "  written to " + terminalText(stream.captureFile) + "\n";
    if (voicing)
        text += voiceFileText(stream.voiceFile, stream.report->facts());
    return text;
}

std::string reportJson(const FinishedStream& stream, bool capturing, bool voicing)
{
    JsonLine object = reportObject(*stream.report, stream.source);
    // These two are always present, while "capture" and "voice_file" appear only when asked for. A
    // null capture means asked for, but nothing written.
    object.number("kernel_drops", stream.kernelDrops).boolean("ended_early", stream.end == StreamEnd::LIMIT);
    if (capturing) {
        if (stream.captureFile.empty())
            object.null("capture");
        else
            object.text("capture", stream.captureFile);
    }
    if (voicing)
        object.text("voice_file", stream.voiceFile);
    return object.line();
}

std::string listenSummary(const ListenCounts& counts, size_t maxOpenStreams)
{
    // This line is written even when the counts are zero; the later ones need a count above zero.
    // The strays total has no line of its own.
    std::string text = "dsvtdump: " + std::to_string(counts.received) + " datagrams received, " +
        std::to_string(counts.dropped) + " dropped by the kernel";
    if (counts.failedReads > 0)
        text += ", " + std::to_string(counts.failedReads) + " failed reads of the socket";
    text += "\n";
    if (counts.endedAtLimit > 0)
        text += "dsvtdump: " + std::to_string(counts.endedAtLimit) +
            " streams ended early: " + std::to_string(maxOpenStreams) + " were open\n";
    if (counts.straysNotShown > 0)
        text += "dsvtdump: " + std::to_string(counts.straysNotShown) +
            " datagrams that were not link packets were not shown: more came at once than -v holds\n";
    return text;
}

std::string inspectionText(const RecordingInspection& inspection, const std::string& fileName)
{
    std::string text = reportText(*inspection.report, fileName);
    text += "  records: " + std::to_string(inspection.headCount) + " in the head, " +
        std::to_string(inspection.recordsFound) + " found";
    // The end of the file is the normal stop. Any other names the record, its offset and the
    // reason, with the offending value in brackets when there is one.
    if (inspection.stop == RecordingStop::END_OF_FILE)
        text += ", read to the end of the file\n";
    else
        text += "; reading stops at record " + std::to_string(inspection.stopRecord) + " (offset " +
            std::to_string(inspection.stopOffset) + "): " + stopReasonText(inspection.stop) +
            (inspection.stopValue.empty() ? "" : " (" + terminalText(inspection.stopValue) + ")") + "\n";
    // At most one of these lines appears: without a header first, its checksum has no meaning and
    // is not looked at.
    if (!inspection.beginsWithHeader)
        text += "  the first record is not a header: daplow refuses it as the first file\n";
    else if (!inspection.headerAccepted)
        text += "  the header's checksum is bad: daplow refuses it as the first file\n";
    if (!inspection.voiceFile.empty())
        text += voiceFileText(inspection.voiceFile, inspection.report->facts());
    return text;
}

std::string inspectionJson(const RecordingInspection& inspection, const std::string& fileName)
{
    JsonLine object = reportObject(*inspection.report, fileName);
    JsonLine stop;
    // Written for a file read to its end too, so a script must look at the reason and not at
    // whether "stop" is there.
    stop.text("reason", stopReasonText(inspection.stop))
        .number("record", inspection.stopRecord)
        .number("offset", inspection.stopOffset);
    if (inspection.stopValue.empty())
        stop.null("value");
    else
        stop.text("value", inspection.stopValue);
    object.number("records_in_head", inspection.headCount)
        .number("records_found", inspection.recordsFound)
        .boolean("begins_with_header", inspection.beginsWithHeader)
        .boolean("header_accepted", inspection.beginsWithHeader && inspection.headerAccepted)
        .object("stop", stop);
    // An empty name means no file was written, and the key is then left out.
    if (!inspection.voiceFile.empty())
        object.text("voice_file", inspection.voiceFile);
    return object.line();
}

} // namespace dstar
