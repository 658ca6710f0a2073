/*
 * Pins the reports down to their exact text and checks the JSON by parsing it back. Test streams
 * are made as lists of arrivals, gathered into a StreamReport by reportOf and then formatted; the
 * tests with tables of cases mostly send each row through both forms. Helpers cut out or step over
 * the voice line, because its error counts depend on the decoder. JSON is mostly parsed with
 * exceptions off, so a malformed line comes back as a discarded value that has to be asserted
 * against before its fields are read.
 */
#include "dsvtdump/report_format.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "link/packet_layout.h"
#include "link/stream_header.h"
#include "testing/test_streams.h"

namespace dstar {

namespace {

std::unique_ptr<StreamReport> reportOf(const std::vector<Arrival>& arrivals)
{
    // STREAM is the id that the expected texts show as 1234. The report is held by pointer so that
    // later tests can hand it to a FinishedStream.
    std::unique_ptr<StreamReport> report(new StreamReport(STREAM));
    // A refused packet fails the test but does not stop it, so the report is still returned and
    // the comparison shows what is missing from it.
    for (const Arrival& arrival : arrivals)
        EXPECT_TRUE(report->add(arrival.packet.data(), arrival.packet.size(), arrival.receivedNs));
    return report;
}

// The text with its voice line (which must follow the frames line, and
// count frames decoded) taken out: what the decoder makes of the test
// streams' frames is the decoder's own tests' concern.
std::string withoutTheVoiceLine(const std::string& text, size_t frames)
{
    // The newline in the search ties the match to the start of a line.
    const size_t framesLine = text.find("\n  frames: ");
    // The first character after the frames line, where the voice line has to begin.
    const size_t voice = framesLine == std::string::npos ? framesLine : text.find('\n', framesLine + 1) + 1;
    const std::string decoded =
        "  voice: " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " decoded, ";
    // Compares at that exact place, so a voice line that came later or counted wrongly would fail
    // here.
    EXPECT_EQ(text.compare(voice, decoded.size(), decoded), 0) << text;
    const size_t end = text.find('\n', voice);
    EXPECT_NE(text.find(" corrected, ", voice), std::string::npos) << text;
    // Joins what stands before the voice line to what follows its newline, leaving the other lines
    // untouched.
    return text.substr(0, voice) + text.substr(end + 1);
}

TEST(ReportFormat, TextShowsTheHeaderTheFramesAndTheMessage)
{
    // Numbers 0 to 20 are 21 frames, and the last is shown in hex as 14. The first frame comes 21
    // ms after the first packet, twenty more at 20 ms bring it to 421, and the end frame makes
    // 441.0 ms.
    const std::unique_ptr<StreamReport> report = reportOf(streamOf(numbersFrom(0, 20), true));
    EXPECT_EQ(withoutTheVoiceLine(reportText(*report, "127.0.0.1:40123"), 21),
              "stream 1234 from 127.0.0.1:40123\n"
              "  header: flags 00 00 00, my N0CALL B/INFO, your         , rpt1         , rpt2         , "
              "checksum ok, 2 copies\n"
              "  frames: 21, sequence 00 to 14, 0 sequence errors, end frame 40, 441.0 ms, "
              "late by at most 1.0 ms, 1.0 ms on average\n"
              "  text: \"HELLO               \"\n");
}

TEST(ReportFormat, TextSaysWhatDidNotCome)
{
    // Number 6 is skipped, which counts as one sequence error, and the singular is expected for
    // it.
    std::vector<Arrival> arrivals = streamOf({5, 7}, false);
    // The first two arrivals are the header's copies. With them gone the duration runs from one
    // frame to the other, 20.0 ms, and the line has no lateness part.
    arrivals.erase(arrivals.begin(), arrivals.begin() + 2); // no header
    const std::unique_ptr<StreamReport> report = reportOf(arrivals);
    EXPECT_EQ(withoutTheVoiceLine(reportText(*report, "late.dvtool"), 2),
              "stream 1234 from late.dvtool\n"
              "  header: none came\n"
              "  frames: 2, sequence 05 to 07, 1 sequence error, no end frame, 20.0 ms\n");
}

TEST(ReportFormat, TextSaysEarlyWhenEveryFrameCameBeforeItsSlot)
{
    std::vector<Arrival> arrivals = streamOf({0, 1}, false);
    // Starts at 2 to leave the header's copies at their times, so the frames move against them.
    // The frames are made 1 ms late, and 1 - 3 = -2 ms; with even the maximum negative, the
    // wording changes to "early".
    for (size_t i = 2; i < arrivals.size(); ++i)
        arrivals[i].receivedNs -= 3000000; // each frame 2 ms before its slot
    const std::unique_ptr<StreamReport> report = reportOf(arrivals);
    const std::string text = reportText(*report, "127.0.0.1:40123");
    EXPECT_NE(text.find(", early by at least 2.0 ms, 2.0 ms early on average\n"), std::string::npos) << text;
}

TEST(ReportFormat, TextEscapesWhatWouldDriveATerminalAndJsonKeepsItExact)
{
    const std::unique_ptr<StreamReport> report = reportOf(streamOf({0}, false));
    // An escape sequence that clears a terminal, then a name in UTF-8. The text must show each of
    // these bytes as \x and two digits, while the JSON must give back the very same string.
    const std::string source = "\x1b[2J\xc3\xa9t\xc3\xa9.dvtool";
    const std::string text = reportText(*report, source);
    EXPECT_EQ(text.substr(0, text.find('\n')), "stream 1234 from \\x1b[2J\\xc3\\xa9t\\xc3\\xa9.dvtool");
    const nlohmann::json object = nlohmann::json::parse(reportJson(*report, source), nullptr, false);
    // Has to stop the test: the lookup below needs a real object.
    ASSERT_FALSE(object.is_discarded());
    EXPECT_EQ(object["source"], source) << "a file name is its bytes, as UTF-8 where it is UTF-8";
}

TEST(ReportFormat, JsonNamesTheSameFacts)
{
    Bytes badChecksum = headerPacket();
    // One flipped bit is enough for the verdict "bad", and the header's fields must still be
    // reported.
    badChecksum[CHECKSUM_OFFSET] ^= 0x01;
    const std::unique_ptr<StreamReport> report = reportOf(streamOf(numbersFrom(0, 20), true, badChecksum));
    const std::string line = reportJson(*report, "127.0.0.1:40123");
    // One object to a line is what lets a script read reports line by line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(object.is_discarded()) << line;
    EXPECT_EQ(object["stream_id"], "1234");
    EXPECT_EQ(object["source"], "127.0.0.1:40123");
    EXPECT_EQ(object["header"]["my_call"], "N0CALL B");
    EXPECT_EQ(object["header"]["my_suffix"], "INFO");
    EXPECT_EQ(object["header"]["checksum"], "bad");
    EXPECT_EQ(object["header"]["copies"], 2);
    EXPECT_EQ(object["frames"], 21);
    EXPECT_EQ(object["first_sequence"], 0);
    // Decimal here, where the text shows the same number as 14.
    EXPECT_EQ(object["last_sequence"], 20);
    EXPECT_EQ(object["sequence_errors"], 0);
    EXPECT_EQ(object["end_frame"], true);
    EXPECT_EQ(object["end_sequence"], 0x40);
    EXPECT_DOUBLE_EQ(object["duration_ms"].get<double>(), 441.0);
    EXPECT_DOUBLE_EQ(object["lateness_max_ms"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(object["lateness_mean_ms"].get<double>(), 1.0);
    // The message keeps its padding spaces.
    EXPECT_EQ(object["text"], "HELLO               ");
    // The blocks that carried the message are not counted as other slow data.
    EXPECT_TRUE(object["other_slow_data"].empty());
}

// A sentence of what follows its check value's comma.
std::string withCheckValue(const std::string& checked)
{
    char check[8];
    // Padded to four digits, so a small check value does not shorten the sentence's head. The cast
    // to unsigned matches what %X reads.
    std::snprintf(check, sizeof check, "%04X",
                  unsigned(crc16X25(reinterpret_cast<const uint8_t*>(checked.data()), checked.size())));
    // The check value covers only what follows the comma, including the closing carriage return.
    return std::string("$$CRC") + check + "," + checked;
}

// The stream's lines after its frames line: the text and the position.
// And after the voice line that follows it.
std::string linesAfterTheFrames(const std::string& text)
{
    const size_t frames = text.find("  frames: ");
    const size_t after = frames == std::string::npos ? frames : text.find('\n', frames);
    // An empty result makes the caller's comparison fail with a readable difference, where going
    // on from npos would not.
    if (after == std::string::npos)
        return "";
    // 9 is the length of "  voice: ". If the line is not there, the position stays at the end of
    // the frames line and nothing is skipped.
    const size_t voice = text.compare(after + 1, 9, "  voice: ") == 0 ? text.find('\n', after + 1) : after;
    return text.substr(voice + 1);
}

TEST(ReportFormat, ShowsThePositionAStreamCarriesOrWhyItCannot)
{
    // One stream and what both forms must say of it; the name marks a failed row.
    struct Case {
        std::string name;
        std::vector<FrameSlowData> slowData;
        std::string lines;     // after the frames line
        nlohmann::json object; // the position object
    };
    // Coordinates are hundredths of a minute: 309044 = 51 * 6000 + 3044, which is 51 degrees 30.44
    // minutes north, and -767 is 7.67 minutes west.
    const StationPosition london = {{309044, -767}, "D&", ""};
    // Covers the other two signs, and a comment that is not empty.
    const StationPosition sydney = {{-203213, 907256}, "/r", "Repeater 439.975 -5"};
    const std::string londonSentence = sentenceFrom(london);
    const std::string sydneySentence = sentenceFrom(sydney);
    const std::string bad = sentenceWithABadCrc(sydney);
    std::vector<FrameSlowData> cut = positionSlowData({londonSentence}, false);
    // What is left holds 55 bytes, eleven full blocks of five, so this row expects 11 blocks where
    // the whole sentence has 12.
    cut.resize(cut.size() - 18); // the last 4 of its 59 bytes never came
    // The closing carriage return is among the lost bytes, so the expected text shows no \x0d at
    // its end.
    const std::string cutSentence = londonSentence.substr(0, londonSentence.size() - 4);
    // Sentences of other senders, their check value made here: an APRS status,
    // whose check holds but which is not a position, and a position without a
    // time whose comment holds bytes a terminal acts on.
    const std::string status = withCheckValue("N0CALL-B>APRS,DSTAR*:>on the air\r");
    // The same place as london, written as the sentence itself spells it, so the same degrees and
    // locator are expected. The "!" opens an APRS position without a time, which is why the time
    // is null.
    const std::string hostile = withCheckValue("N0CALL-B>APRS,DSTAR*:!5130.44ND00007.67W&\x1b[2J\xe9\r");
    // Each stream carries this message as well, so the position line must come after the text
    // line.
    const std::string text = "  text: \"HELLO               \"\n";
    // The sentence's GPS blocks, five bytes each, are counted as other slow data.
    const auto gpsBlocks = [](int count) {
        // Blocks are rounded up: the status sentence is 43 bytes and takes 9, the hostile one 57
        // bytes and takes 12.
        return "  slow data: " + std::to_string(count) + " blocks of kind 30\n";
    };
    // Each row gives the JSON object in full, nulls included, so a field that goes missing or is
    // added fails too. The byte \xe9 is expected as \\xe9 in the text but as the UTF-8 pair C3 A9
    // in the JSON. The last row has no sentence: its text has no position line, and its JSON holds
    // null.
    const std::vector<Case> cases = {
        {"a position",
         positionSlowData({londonSentence}),
         text +
             "  position: 51.5073 N 0.1278 W (IO91wm), symbol D&, from N0CALL-B at 12:34:56 UTC, comment \"\"\n" +
             gpsBlocks(12),
         {{"crc_holds", true},
          {"latitude", 309044 / 6000.0},
          {"longitude", -767 / 6000.0},
          {"locator", "IO91wm"},
          {"symbol", "D&"},
          {"comment", ""},
          {"source", "N0CALL-B"},
          {"time", "12:34:56"},
          {"sentence", londonSentence},
          {"reason", nullptr}}},
        {"south and east, a comment",
         positionSlowData({sydneySentence}),
         text +
             "  position: 33.8688 S 151.2093 E (QF56od), symbol /r, from N0CALL-B at 12:34:56 UTC, comment "
             "\"Repeater 439.975 -5\"\n" +
             gpsBlocks(16),
         {{"crc_holds", true},
          {"latitude", -203213 / 6000.0},
          {"longitude", 907256 / 6000.0},
          {"locator", "QF56od"},
          {"symbol", "/r"},
          {"comment", "Repeater 439.975 -5"},
          {"source", "N0CALL-B"},
          {"time", "12:34:56"},
          {"sentence", sydneySentence},
          {"reason", nullptr}}},
        {"a bad CRC",
         positionSlowData({bad}),
         text + "  position: CRC fails: \"" + bad.substr(0, bad.size() - 1) + "\\x0d\"\n" + gpsBlocks(16),
         {{"crc_holds", false},
          {"latitude", nullptr},
          {"longitude", nullptr},
          {"locator", nullptr},
          {"symbol", nullptr},
          {"comment", nullptr},
          {"source", nullptr},
          {"time", nullptr},
          {"sentence", bad},
          {"reason", readDprsSentence(bad).reason}}},
        {"a sentence cut by the stream's end",
         cut,
         text + "  position: cut short by the stream's end: \"" + cutSentence + "\"\n" + gpsBlocks(11),
         {{"crc_holds", nullptr},
          {"latitude", nullptr},
          {"longitude", nullptr},
          {"locator", nullptr},
          {"symbol", nullptr},
          {"comment", nullptr},
          {"source", nullptr},
          {"time", nullptr},
          {"sentence", cutSentence},
          {"reason", "cut short by the stream's end"}}},
        {"a status, not a position",
         positionSlowData({status}),
         text + "  position: not read (not a position report): \"" + status.substr(0, status.size() - 1) +
             "\\x0d\"\n" + gpsBlocks(9),
         {{"crc_holds", true},
          {"latitude", nullptr},
          {"longitude", nullptr},
          {"locator", nullptr},
          {"symbol", nullptr},
          {"comment", nullptr},
          {"source", nullptr},
          {"time", nullptr},
          {"sentence", status},
          {"reason", "not a position report"}}},
        {"no time, and control bytes in the comment",
         positionSlowData({hostile}),
         text +
             "  position: 51.5073 N 0.1278 W (IO91wm), symbol D&, from N0CALL-B, comment \"\\x1b[2J\\xe9\"\n" +
             gpsBlocks(12),
         {{"crc_holds", true},
          {"latitude", 309044 / 6000.0},
          {"longitude", -767 / 6000.0},
          {"locator", "IO91wm"},
          {"symbol", "D&"},
          {"comment", "\x1b[2J\xc3\xa9"},
          {"source", "N0CALL-B"},
          {"time", nullptr},
          {"sentence", hostile.substr(0, hostile.size() - 2) + "\xc3\xa9\r"},
          {"reason", nullptr}}},
        {"none", textSuperframe(), text, nullptr},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<StreamReport> report = reportOf(streamCarrying(row.slowData));
        EXPECT_EQ(linesAfterTheFrames(reportText(*report, "127.0.0.1:40123")), row.lines) << row.name;
        const nlohmann::json object =
            nlohmann::json::parse(reportJson(*report, "127.0.0.1:40123"), nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name;
        // The key must be there even for a stream without a sentence, and looking up a missing key
        // in a const object is not allowed.
        ASSERT_TRUE(object.contains("position")) << row.name;
        // Numbers are compared exactly, so latitude and longitude must be written with enough
        // digits to read back as the same double.
        EXPECT_EQ(object["position"], row.object) << row.name << ": " << object["position"].dump();
        if (row.object.is_object()) {
            // The fields in the order the man page gives.
            const nlohmann::ordered_json ordered =
                nlohmann::ordered_json::parse(reportJson(*report, "127.0.0.1:40123"));
            // nlohmann::json sorts its keys, so the order is checked on an ordered_json, which
            // keeps them as they were written.
            std::vector<std::string> order;
            for (const auto& field : ordered["position"].items())
                order.push_back(field.key());
            EXPECT_EQ(order,
                      std::vector<std::string>({"crc_holds", "latitude", "longitude", "locator", "symbol",
                                                "comment", "source", "time", "sentence", "reason"}))
                << row.name;
        }
    }
}

TEST(ReportFormat, AListenedStreamSaysWhatListeningAdds)
{
    struct Case {
        std::string name;
        uint32_t kernelDrops;
        StreamEnd end;
        bool capturing;
        // Empty where nothing was written.
        std::string captureFile;
        std::string textAdded; // after the stream's own lines
    };
    // One frame, 21 ms after the first packet: its slot at 20 ms and 1 ms of lateness. This is the
    // last of the stream's own lines once the voice line is out, so all that follows it was added
    // for listening.
    const std::string framesLine =
        "  frames: 1, sequence 00 to 00, 0 sequence errors, no end frame, 21.0 ms, "
        "late by at most 1.0 ms, 1.0 ms on average\n";
    const std::vector<Case> cases = {
        {"nothing to add", 0, StreamEnd::SILENCE, false, "", ""},
        {"drops while it was open", 12, StreamEnd::SILENCE, false, "",
         "  the kernel dropped 12 datagrams while it was open: some may have been its own\n"},
        {"ended to make room", 0, StreamEnd::LIMIT, false, "", "  ended early: 4096 streams were open\n"},
        {"written", 0, StreamEnd::CLOSED, true, "c-2.dvtool", "  written to c-2.dvtool\n"},
        {"not written", 0, StreamEnd::CLOSED, true, "", "  not written: no header and frame came\n"},
    };
    for (const Case& row : cases) {
        // Filled in by hand, so each row sets just what it is about, without a listener or a
        // stream table.
        FinishedStream stream;
        stream.report = reportOf(streamOf({0}, false));
        stream.source = "127.0.0.1:40123";
        stream.kernelDrops = row.kernelDrops;
        stream.end = row.end;
        stream.captureFile = row.captureFile;
        // The voice line stands between the frames line and the added lines, so it has to go
        // before they can be compared as one piece.
        const std::string text = withoutTheVoiceLine(reportText(stream, row.capturing), 1);
        const size_t added = text.find(framesLine);
        ASSERT_NE(added, std::string::npos) << row.name << ":\n" << text;
        EXPECT_EQ(text.substr(added + framesLine.size()), row.textAdded) << row.name;

        const nlohmann::json object =
            nlohmann::json::parse(reportJson(stream, row.capturing), nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name;
        EXPECT_EQ(object["kernel_drops"], row.kernelDrops) << row.name;
        EXPECT_EQ(object["ended_early"], row.end == StreamEnd::LIMIT) << row.name;
        // Without capturing the key must be absent, not null.
        EXPECT_EQ(object.contains("capture"), row.capturing) << row.name;
        if (row.capturing) {
            // A default nlohmann::json is null, the value expected when capturing wrote no file.
            EXPECT_EQ(object["capture"],
                      row.captureFile.empty() ? nlohmann::json() : nlohmann::json(row.captureFile))
                << row.name;
        }
    }
}

TEST(ReportFormat, SaysWhatTheVoiceDecoderMadeOfTheFrames)
{
    struct Case {
        std::string name;
        size_t frames;
        size_t corrected;
        size_t uncorrectable;
        std::string line;
    };
    // The middle row has 1 in each place to catch a wrong plural, and the first shows that zero
    // takes the plural.
    const std::vector<Case> cases = {
        {"clean", 21, 0, 0, "  voice: 21 frames decoded, 0 bit errors corrected, 0 frames not correctable\n"},
        {"one of each", 1, 1, 1,
         "  voice: 1 frame decoded, 1 bit error corrected, 1 frame not correctable\n"},
        {"damaged", 3000, 4521, 17,
         "  voice: 3000 frames decoded, 4521 bit errors corrected, 17 frames not correctable\n"},
    };
    for (const Case& row : cases) {
        // The facts are set directly, so only the wording is tested and no frame is decoded.
        StreamFacts facts;
        facts.voiceFrames = row.frames;
        facts.correctedBits = row.corrected;
        facts.uncorrectableFrames = row.uncorrectable;
        EXPECT_EQ(voiceText(facts), row.line) << row.name;
    }
}

TEST(ReportFormat, NamesTheVoicesFileAndTheFramesLostInIt)
{
    struct Case {
        std::string name;
        // In the order they are sent; gaps between them are the lost frames.
        std::vector<uint8_t> numbers; // of the frames
        bool voicing;
        std::string voiceFile;
        std::string textAdded; // the last line
    };
    // Sequence numbers run from 0 to 20 and start again. In the last row 0 to 3 loses 2 frames, 3
    // to 20 loses 16, and 20 to 1 loses the 0 between them: 2 + 16 + 1 = 19. Its file name holds
    // an escape byte, which the text must spell out.
    const std::vector<Case> cases = {
        {"not asked", {0, 1}, false, "", ""},
        {"whole", {0, 1}, true, "v-2.wav", "  voice written to v-2.wav\n"},
        {"one lost", {0, 2}, true, "v.wav", "  voice written to v.wav, with 1 missing frame as silence\n"},
        {"lost twice",
         {0, 3, 20, 1},
         true,
         "\x1b.wav",
         "  voice written to \\x1b.wav, with 19 missing frames as silence\n"},
    };
    for (const Case& row : cases) {
        FinishedStream stream;
        stream.report = reportOf(streamOf(row.numbers, false));
        stream.source = "127.0.0.1:40123";
        stream.end = StreamEnd::SILENCE;
        stream.voiceFile = row.voiceFile;
        const std::string text = reportText(stream, false, row.voicing);
        // Made from the same facts as the report, so the test finds the line without knowing what
        // the decoder counted.
        const std::string voiceLine = voiceText(stream.report->facts());
        ASSERT_NE(text.find(voiceLine), std::string::npos) << row.name << ":\n" << text;
        // Compares everything up to the end, so no other line may follow the voice file's.
        EXPECT_EQ(text.substr(text.find(voiceLine) + voiceLine.size()), row.textAdded) << row.name;

        const nlohmann::json object =
            nlohmann::json::parse(reportJson(stream, false, row.voicing), nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name;
        const StreamFacts& facts = stream.report->facts();
        // Counts the frames that came; the lost ones are in missing_frames alone.
        EXPECT_EQ(object["voice_frames"], row.numbers.size()) << row.name;
        EXPECT_EQ(object["corrected_bits"], facts.correctedBits) << row.name;
        EXPECT_EQ(object["uncorrectable_frames"], facts.uncorrectableFrames) << row.name;
        EXPECT_EQ(object["missing_frames"], facts.missingFrames) << row.name;
        EXPECT_EQ(object.contains("voice_file"), row.voicing) << row.name;
        if (row.voicing) {
            // The name must come back byte for byte, escape byte included.
            EXPECT_EQ(object["voice_file"], row.voiceFile) << row.name;
        }
    }
}

TEST(ReportFormat, TheSummarySaysWhatWasReceivedAndLost)
{
    struct Case {
        std::string name;
        ListenCounts counts;
        std::string text;
    };
    // Left at its defaults, all zero: the first line is still expected.
    ListenCounts quiet;
    ListenCounts lossy;
    lossy.received = 120017;
    lossy.dropped = 5321;
    lossy.failedReads = 2;
    lossy.endedAtLimit = 300;
    // Set to show that strays alone add no line; only those that -v could not hold would.
    lossy.strays = 9;
    // Failed reads extend the first line, while streams ended early get a line of their own.
    const std::vector<Case> cases = {
        {"nothing came", quiet, "dsvtdump: 0 datagrams received, 0 dropped by the kernel\n"},
        {"a flood", lossy,
         "dsvtdump: 120017 datagrams received, 5321 dropped by the kernel, 2 failed reads of the socket\n"
         "dsvtdump: 300 streams ended early: 4096 were open\n"},
    };
    // The limit is an argument, and 4096 has to turn up in the second row's text.
    for (const Case& row : cases)
        EXPECT_EQ(listenSummary(row.counts, 4096), row.text) << row.name;
}

} // namespace

} // namespace dstar
