// The built skerrin against a stand-in gateway bound to 127.0.0.1 port 40000.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "link/udp_endpoint.h"
#include "slow_data/slow_data_decoder.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/expected_dprs.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"
#include "testing/pipe_file.h"
#include "testing/position_refusals.h"
#include "testing/program_run.h"
#include "testing/scratch_folder.h"
#include "testing/sender_streams.h"
#include "testing/stream_checks.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

const std::string SKERRIN = programUnderTest(SKERRIN_PATH);

// Two copies of the header, the 21 frames of one superframe and the end frame, 24 in all. In a
// received stream the headers are at 0 and 1, frame n is at 2 + n, and the end frame is at 23.
constexpr size_t STREAM_DATAGRAMS = 2 + 21 + 1;

// USAGE of main.cpp between the program's name and ", exiting"; the two texts must change
// together.
const std::string USAGE_LINE =
    "skerrin: invalid command line usage: skerrin <repeater> -text <text>|-file <filename>, exiting\n";
// The last line of every refusal of a -file that cannot be opened or read, word for word.
const std::string UNOPENED_LINE = "skerrin: unable to open the file, exiting\n";

// ASCII text as UTF-16LE code units.
std::string utf16le(const std::string& ascii)
{
    // The low byte comes first and the high byte is zero: "HI" gives 48 00 49 00. The braces below
    // build a string of two characters; parentheses would take the first one as a count.
    std::string units;
    for (const char character : ascii)
        units += std::string{character, '\0'};
    return units;
}

class SkerrinTest : public GatewayFixture {
protected:
    // Runs the program to its end, and checks that it reported no fault.
    RunResult run(const std::vector<std::string>& arguments, const Environment& environment = UTF8_LOCALE)
    {
        const RunResult result = runProgram(SKERRIN, optionsOf(arguments, environment));
        expectNoFaultReport(result);
        return result;
    }

    // The datagrams of one whole stream, and then whatever else came.
    std::vector<Datagram> receiveStream()
    {
        // Waiting for just the expected count would hide a stream that is too long. The datagrams
        // still queued are added, so one too many makes the size 25 and fails the caller's size
        // check.
        std::vector<Datagram> datagrams = receiver->receive(STREAM_DATAGRAMS, WAIT_MS);
        for (Datagram& extra : receiver->takeQueued())
            datagrams.push_back(extra);
        return datagrams;
    }
};

// The 20 characters carried by the slow data of frames 0 to 20, decoded.
Bytes messageOf(const std::vector<Datagram>& stream)
{
    // Decodes with the project's own decoder, so this shows that the message can be read back; the
    // exact bytes on the wire are compared separately in the byte-for-byte tests.
    SlowDataDecoder decoder;
    // The bound on the stream's size lets a stream that was cut short give an incomplete message
    // instead of an index past its end.
    for (size_t frame = 0; frame <= 20 && 2 + frame < stream.size(); ++frame) {
        const Bytes& packet = stream[2 + frame].bytes;
        uint8_t slowData[SLOW_DATA_LENGTH] = {};
        // A frame's datagram has its sequence byte at 14, nine bytes of voice at 15 to 23 and the
        // slow data from 24. Bytes that a short packet lacks stay zero.
        for (size_t i = 0; i < SLOW_DATA_LENGTH && 24 + i < packet.size(); ++i)
            slowData[i] = packet[24 + i];
        decoder.addFrame(uint8_t(frame), slowData);
    }
    return textBytes(decoder.message());
}

// Checks the routing and the message of one whole stream: the repeater as repeater 2
// and my call, the gateway as repeater 1, and the 20 bytes of the message.
void expectCarries(const std::vector<Datagram>& stream, const std::string& repeater,
                   const std::string& gateway, const std::string& message, const std::string& name)
{
    // Guards the indexing below. In a helper ASSERT_EQ leaves only the helper, so a test that
    // loops over rows goes on with its next row.
    ASSERT_EQ(stream.size(), STREAM_DATAGRAMS) << name;
    const Bytes& header = stream[0].bytes;
    // Cuts out one callsign field of eight bytes by its offset in the header's datagram: 18 to 25,
    // 26 to 33 and 42 to 49 are checked here. The eight bytes at 34 are not checked by this
    // helper.
    const auto field = [&header](size_t offset) {
        return hexText(Bytes(header.begin() + offset, header.begin() + offset + 8));
    };
    EXPECT_EQ(field(18), hexText(textBytes(repeater))) << name << ": repeater 2";
    EXPECT_EQ(field(26), hexText(textBytes(gateway))) << name << ": repeater 1";
    EXPECT_EQ(field(42), hexText(textBytes(repeater))) << name << ": my call";
    // Compared as hexadecimal text, so that a failure shows padding spaces and bytes beyond ASCII,
    // such as E9, plainly.
    EXPECT_EQ(hexText(messageOf(stream)), hexText(textBytes(message))) << name << ": message";
}

// The slow data of the text superframe of HELLO, frames 0 to 20.
const char* const HELLO_SLOW_DATA[21] = {
    "55 2D 16", "30 07 D6", "3C 03 DC", "31 6F B3", "50 6F B3", "32 6F B3", "50 6F B3",
    "33 6F B3", "50 6F B3", "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5",
    "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5", "16 29 F5"};

// Pins every byte of a text stream except the stream's id, which is read from the first datagram
// and then required in all the others.
TEST_F(SkerrinTest, SendsTheWholeStreamByteForByte)
{
    const RunResult result = run({"N0CALL_B", "-text", "HELLO"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");

    const std::vector<Datagram> stream = receiveStream();
    ASSERT_EQ(stream.size(), STREAM_DATAGRAMS);
    // The expected bytes cannot hold a fixed id, so the sent one is put into them. Zero is refused
    // as an id by the check that follows.
    const uint16_t id = streamIdOf(stream[0].bytes);
    EXPECT_GE(id, 1u);
    const std::string idHex = hexId(id);

    // After the id come the byte 80 and three zero bytes, then four fields of eight characters:
    // "N0CALL B", "N0CALL G", "CQCQCQ  " and "N0CALL B" again. "INFO" and two last bytes end the
    // 56 bytes.
    const std::string header = "44 53 56 54 10 00 15 09 20 00 02 01 " + idHex +
        " 80 00 00 00 4E 30 43 41 4C 4C 20 42 4E 30 43 41 4C 4C 20 47 43 51 43 51 43 51 "
        "20 20 4E 30 43 41 4C 4C 20 42 49 4E 46 4F 07 EE";
    EXPECT_EQ(hexText(stream[0].bytes), header) << "first copy of the header";
    EXPECT_EQ(hexText(stream[1].bytes), header) << "second copy of the header";

    const char* const* const slowData = HELLO_SLOW_DATA;
    for (unsigned n = 0; n < 21; ++n) {
        // The voice bytes are the same in each frame; only the sequence byte n and the three bytes
        // of slow data change. Frame 10, for example, carries 0A and "16 29 F5".
        const std::string frame = "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " " +
            hexText({uint8_t(n)}) + " 9E 8D 32 88 26 1A 3F 61 E8 " + slowData[n];
        EXPECT_EQ(hexText(stream[2 + n].bytes), frame) << "frame " << n;
    }
    // The end frame has 40 where the others have their number, and bytes of its own in place of
    // silence and slow data.
    EXPECT_EQ(hexText(stream[23].bytes),
              "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " 40 55 55 55 55 C8 7A 00 00 00 00 00 00")
        << "end of stream";
}

// One row of positionCases() a test, so that the rows run side by side.
class SkerrinPositionTest : public SkerrinTest, public ::testing::WithParamInterface<size_t> { };

// Expects one superframe of the text, then the superframes of the position, then the text again.
// The sent time is the one part that cannot be known beforehand: it is checked against the clock
// and then used to build the rest of the expected bytes.
TEST_P(SkerrinPositionTest, SendsAPositionBetweenTwoTextSuperframesByteForByte)
{
    ScratchFolder folder;
    const size_t row = GetParam();
    const PositionCase& position = positionCases()[row];
    // The source is the header's my call as sent, with its eighth character as the SSID.
    const bool shortRepeater = row % 2 == 1;
    // Odd rows use a short callsign in lower case, which is padded to eight characters in the
    // header but has no SSID in the source. Even rows use "N0CALL_B", whose eighth character B
    // becomes "-B".
    const std::string repeater = shortRepeater ? "n0c" : "N0CALL_B";
    const std::string myCall = shortRepeater ? "N0C     " : "N0CALL B";
    const std::string source = shortRepeater ? "N0C" : "N0CALL-B";
    // The message from -file in one row: the same stream as from -text.
    const bool fromFile = row == 2;
    const std::string name = std::string(position.name) + ", from " + myCall + (fromFile ? ", -file" : "");
    std::vector<std::string> arguments = {repeater, "-text", "HELLO", "-position", position.position};
    // The options also come in another order here, -position before -file, which must make no
    // difference to the stream.
    if (fromFile)
        arguments = {repeater, "-position", position.position, "-file", folder.write("hello.txt", "HELLO\n")};
    const std::vector<std::string> symbolAndComment = symbolAndCommentOptionsOf(position);
    arguments.insert(arguments.end(), symbolAndComment.begin(), symbolAndComment.end());
    const size_t gpsSuperframes = gpsSuperframeCountOf(position, source);
    // The two added superframes are those of the text, before and after. With 3 position
    // superframes there are 5 * 21 = 105 frames, and 108 datagrams with the headers and the end
    // frame.
    const size_t frames = (gpsSuperframes + 2) * 21;

    // Read just before and just after the run, so the time in the sentence must lie between the
    // two, both included.
    const int64_t before = testClockSeconds();
    const RunResult result = run(arguments);
    const int64_t after = testClockSeconds();
    EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.standardError;
    EXPECT_EQ(result.standardError, "") << name;
    std::vector<Datagram> stream = receiver->receive(2 + frames + 1, WAIT_MS);
    for (Datagram& extra : receiver->takeQueued())
        stream.push_back(extra);
    // Ends the test here when the count is wrong, since the frames below are taken by index.
    ASSERT_EQ(stream.size(), 2 + frames + 1) << name;

    // The time is read when the stream starts, so it lies within the run.
    std::vector<Bytes> gpsSlowData;
    // Frame 21 is the first after the opening text superframe. The first frame of each superframe
    // is left out because it carries the fixed "55 2D 16". With 3 position superframes this visits
    // frames 21 to 83 and keeps 60 pieces of slow data.
    for (size_t frame = 21; frame < 21 * (gpsSuperframes + 1); ++frame)
        if (frame % 21 != 0)
            gpsSlowData.push_back(Bytes(stream[2 + frame].bytes.begin() + 24, stream[2 + frame].bytes.end()));
    const std::string received = gpsDataOf(gpsSlowData);
    // Ten characters stand before the source and 14 between it and the six of the time. For
    // "N0CALL-B" the time therefore starts at 10 + 8 + 14 = 32, for "N0C" at 27.
    const std::string sentTime = received.substr(10 + source.size() + 14, 6);
    const std::vector<std::string> times = utcTimesBetween(before, after);
    EXPECT_NE(std::find(times.begin(), times.end(), sentTime), times.end())
        << name << ": the time " << sentTime << " is not within the run";
    // Holds the time as it was sent, so that a difference from what was received lies in some
    // other part of the sentence.
    const std::string sentence = expectedSentence(source, sentTime, position.latitude, position.longitude,
                                                  position.sentSymbol, position.comment);
    EXPECT_EQ(received, sentence) << name;
    const std::vector<std::array<std::string, 20>> gps = gpsSuperframesOf(sentence);
    // The loop below indexes gps by superframe, so the expected split must have as many
    // superframes as were counted before the run.
    ASSERT_EQ(gps.size(), gpsSuperframes) << name;

    const uint16_t id = streamIdOf(stream[0].bytes);
    const std::string idHex = hexId(id);
    EXPECT_EQ(hexText(stream[0].bytes), hexText(stream[1].bytes)) << name << ": the header copies";
    EXPECT_EQ(hexText(Bytes(stream[0].bytes.begin() + 42, stream[0].bytes.begin() + 50)),
              hexText(textBytes(myCall)))
        << name << ": my call";
    for (size_t frame = 0; frame < frames; ++frame) {
        const size_t superframe = frame / 21;
        const size_t n = frame % 21;
        // Chooses the expected slow data in three steps: the fixed bytes in frame 0 of each
        // superframe, the text in the first and the last superframe, and otherwise the position.
        // With 3 position superframes, frame 45 is frame 3 of superframe 2 and is compared with
        // gps[1][2], since gps begins at superframe 1 and leaves out each frame 0.
        const std::string slowData = n == 0                       ? "55 2D 16"
            : superframe == 0 || superframe == gpsSuperframes + 1 ? HELLO_SLOW_DATA[n]
                                                                  : gps[superframe - 1][n - 1];
        // The sequence byte is n and not the frame's index in the stream, so it starts again at 0
        // in each superframe.
        const std::string expected = "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " " +
            hexText({uint8_t(n)}) + " 9E 8D 32 88 26 1A 3F 61 E8 " + slowData;
        EXPECT_EQ(hexText(stream[2 + frame].bytes), expected)
            << name << ": frame " << n << " of superframe " << superframe;
    }
    EXPECT_EQ(hexText(stream.back().bytes),
              "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " 40 55 55 55 55 C8 7A 00 00 00 00 00 00")
        << name << ": end of stream";
    expectNoSlotEarly(stream, frames, name);
}
// The parameter is an index into positionCases(), so a row added there gets a test of its own;
// whether its index is odd or even decides which repeater it uses.
INSTANTIATE_TEST_SUITE_P(EveryPosition, SkerrinPositionTest,
                         ::testing::Range(size_t(0), positionCases().size()));

// Each row is one bad command line. The rows hold only the options, and the loop puts a repeater
// and a valid message before them, so that the position, symbol, comment or repeated option is
// what gets refused.
TEST_F(SkerrinTest, RefusesABadPositionSymbolOrCommentWithoutSendingAnything)
{
    // What daplow refuses alike, then skerrin's own.
    std::vector<PositionRefusal> rows = positionRefusals();
    // A row for -file begins with the pair "-file" and "", a mark that the loop replaces with the
    // real file. An empty last field stands for the usage line, the answer to an option given
    // twice.
    rows.insert(rows.end(),
                {
                    {"-file given twice", {"-file", "", "-file", "m.txt"}, ""},
                    {"a bad position with -file",
                     {"-file", "", "-position", "0,200"},
                     "longitude \"200\" is outside -180 to 180"},
                });
    ScratchFolder folder;
    // A valid message, so a refusal cannot come from the file's content. In the row with -file
    // twice, the second name "m.txt" has no folder and need not exist: repeats are refused before
    // a file is opened.
    const std::string messageFile = folder.write("m.txt", "HI\n");
    for (const PositionRefusal& row : rows) {
        // After the repeater and -text HI (-file "" for -file m.txt).
        std::vector<std::string> arguments = {"N0CALL_B"};
        if (row.options[0] == "-file")
            arguments.insert(arguments.end(), {"-file", messageFile});
        else
            arguments.insert(arguments.end(), {"-text", "HI"});
        // Steps over the two marking entries of a -file row, whose place the real file has taken.
        // The row with -file twice becomes "N0CALL_B -file <folder>/m.txt -file m.txt".
        arguments.insert(arguments.end(), row.options.begin() + (row.options[0] == "-file" ? 2 : 0),
                         row.options.end());
        expectRefused(run(arguments), refusalLine("skerrin", row, USAGE_LINE), row.name);
    }
}

// The source is checked after the callsign was put in its header form, so the messages quote that
// form: upper case, spaces for underscores, filled to eight characters.
TEST_F(SkerrinTest, RefusesAPositionUnderARepeaterThatAprsTakesForNoSourceWithoutSendingAnything)
{
    struct Row {
        const char* name;
        std::string repeater;
        std::string standardError;
    };
    const std::string cannot = "\" cannot be the position's source: ";
    // "_N0CALL" is quoted as " N0CALL " with the padding space at its end, and the letter C3 89 of
    // UTF-8 as \xC9, its code in the eight-byte field.
    const Row rows[] = {
        {"a colon and a greater-than, which would end the source", "N0:A>B_B",
         "skerrin: the repeater's callsign \"N0:A>B B" + cannot +
             "\":\" is not a letter or a digit, exiting\n"},
        {"a comma, which would divide the path", "N0,CAL_B",
         "skerrin: the repeater's callsign \"N0,CAL B" + cannot +
             "\",\" is not a letter or a digit, exiting\n"},
        {"spaces inside", "AB_C_D_E",
         "skerrin: the repeater's callsign \"AB C D E" + cannot + "it has a space inside, exiting\n"},
        {"a space first", "_N0CALL",
         "skerrin: the repeater's callsign \" N0CALL " + cannot + "it begins with a space, exiting\n"},
        {"a letter beyond ASCII", "N0CALL_\xC3\x89",
         "skerrin: the repeater's callsign \"N0CALL \\xC9" + cannot +
             "\"\\xC9\" is not a letter or a digit, exiting\n"},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> arguments = {row.repeater, "-text", "X", "-position", "51.5,-0.1"};
        // Some arguments cannot be handed to a Windows program under Wine unchanged; such a row is
        // left out, since its refusal would be for another text.
        if (reachesTheProgramAsGiven(SKERRIN, arguments, UTF8_LOCALE))
            expectRefused(run(arguments), row.standardError, row.name);
    }
    // Without a position the callsign goes out as it is.
    const RunResult result = run({"N0:A>B_B", "-text", "X"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(receiveStream().size(), STREAM_DATAGRAMS);
}

// Frame n leaves no earlier than 20 * (n + 1) ms after the stopwatch started; the
// end frame follows frame 20 in its slot.
void expectNoFrameEarly(const std::vector<Datagram>& stream)
{
    // Needed before datagrams 22 and 23 are taken by index below.
    ASSERT_EQ(stream.size(), STREAM_DATAGRAMS);
    expectNoSlotEarly(stream, 21);
    EXPECT_GE(stream[23].receivedNs, stream[22].receivedNs) << "end frame out of order";
}

// Checks both the timing of the datagrams and, by their sequence bytes, that they came in order.
TEST_F(SkerrinTest, NoFrameLeavesBeforeItsSlot)
{
    const RunResult result = run({"N0CALL_B", "-text", "HELLO"});
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<Datagram> stream = receiveStream();
    expectNoFrameEarly(stream);
    // The same check inside expectNoFrameEarly returns only from that helper; this one ends the
    // test before the datagrams are looked into.
    ASSERT_EQ(stream.size(), STREAM_DATAGRAMS);
    // Byte 14 is 80 in both headers, then counts from 0 to 20, then is 40. Datagram 12 is
    // therefore frame 10 and must hold 0A.
    for (size_t i = 0; i < stream.size(); ++i)
        EXPECT_EQ(hexText({stream[i].bytes[14]}),
                  hexText({uint8_t(i < 2        ? 0x80
                                       : i < 23 ? i - 2
                                                : 0x40)}))
            << "sequence byte of datagram " << i;
}

// Each row pairs a command line and its environment with the exact error output. The wording is
// part of what is tested, so a changed message in the program needs its row changed here.
TEST_F(SkerrinTest, RefusesBadInputWithoutSendingAnything)
{
    // Must come before the rows: building them writes the files and puts the folder's path into
    // the expected messages.
    ScratchFolder folder;
    // Offsets count bytes from 0 and include the mark: 2 bytes and 27 characters of 2 bytes put
    // the lone surrogate at 56, and 3 bytes and "HELLO" put FF at 8. Characters and arguments
    // count from 1: the tab after "HI" is character 3, DEL after 25 letters is 26, and the value
    // of -text after the repeater is argument 3. Text with zero bytes inside is built with its
    // length given, or it would end at the first of them.
    const std::vector<Refusal> rows = {
        {"no arguments", {}, UTF8_LOCALE, USAGE_LINE},
        {"repeater alone", {"N0CALL_B"}, UTF8_LOCALE, USAGE_LINE},
        {"both options",
         {"N0CALL_B", "-text", "HI", "-file", folder.write("m.txt", "HI\n")},
         UTF8_LOCALE,
         USAGE_LINE},
        {"options without repeater", {"-text", "HI"}, UTF8_LOCALE, USAGE_LINE},
        {"repeater after -- that begins with a hyphen",
         {"-text", "HI", "--", "--HELP"},
         UTF8_LOCALE,
         USAGE_LINE},
        {"a hyphen alone as the repeater", {"-", "-text", "HI"}, UTF8_LOCALE, USAGE_LINE},
        {"an empty repeater", {"", "-text", "HI"}, UTF8_LOCALE, USAGE_LINE},
        {"a repeater of blanks", {" _ ", "-text", "HI"}, UTF8_LOCALE, USAGE_LINE},
        {"UTF-16LE, a surrogate without its pair past the 20th character",
         {"N0CALL_B", "-file",
          folder.write("surrogate.txt",
                       std::string("\xFF\xFE") + utf16le("HELLO FROM SKERRIN AND MORE") +
                           std::string("\x3D\xD8!\0\n\0", 6))},
         UTF8_LOCALE,
         "skerrin: \"" + folder.path +
             "/surrogate.txt\": it is not valid UTF-16LE at byte 56\nskerrin: unable to open the file, exiting\n"},
        {"UTF-8 with a byte-order mark, one byte FF",
         {"N0CALL_B", "-file", folder.write("ff.txt", "\xEF\xBB\xBFHELLO\xFF\n")},
         UTF8_LOCALE,
         "skerrin: \"" + folder.path +
             "/ff.txt\": it is not valid UTF-8 at byte 8\nskerrin: unable to open the file, exiting\n"},
        // The file and the reason, then the fixed line that scripts look for.
        {"missing file",
         {"N0CALL_B", "-file", folder.path + "/missing.txt"},
         UTF8_LOCALE,
         "skerrin: \"" + folder.path + "/missing.txt\": No such file or directory\n" + UNOPENED_LINE},
        {"empty file name",
         {"N0CALL_B", "-file", ""},
         UTF8_LOCALE,
         "skerrin: \"\": No such file or directory\n" + UNOPENED_LINE},
        {"file that is a folder",
         {"N0CALL_B", "-file", folder.path},
         UTF8_LOCALE,
         "skerrin: \"" + folder.path + "\": it is a folder\n" + UNOPENED_LINE},
        // Its first page is never mapped. The reason is the C library's: the
        // Windows one gives EINVAL for a read error that it has no errno for.
        {"a file whose read fails",
         {"N0CALL_B", "-file", "/proc/self/mem"},
         UTF8_LOCALE,
         std::string("skerrin: \"/proc/self/mem\": unable to read it: ") +
             (isWindowsProgram(SKERRIN) ? "Invalid argument" : "Input/output error") + "\n" + UNOPENED_LINE},
        {"a file of NUL bytes",
         {"N0CALL_B", "-file", folder.write("zeros.txt", std::string(30, '\0'))},
         UTF8_LOCALE,
         "skerrin: the file \"" + folder.path +
             "/zeros.txt\" is not text: its first line holds the control character 0x00 at character 1, "
             "exiting\n"},
        {"a tab in the first line",
         {"N0CALL_B", "-file", folder.write("tab.txt", "HI\tTHERE\n")},
         UTF8_LOCALE,
         "skerrin: the file \"" + folder.path +
             "/tab.txt\" is not text: its first line holds the control character 0x09 at character 3, "
             "exiting\n"},
        {"an image, read as Latin-1",
         {"N0CALL_B", "-file", folder.write("image.png", "\x89PNG\r\n\x1a\n")},
         UTF8_LOCALE,
         "skerrin: the file \"" + folder.path +
             "/image.png\" is not text: its first line holds the control character 0x89 at character 1, "
             "exiting\n"},
        {"a control byte past the 20th character, in a line that is read whole",
         {"N0CALL_B", "-file", folder.write("late.txt", std::string(25, 'A') + "\x7f\n")},
         UTF8_LOCALE,
         "skerrin: the file \"" + folder.path +
             "/late.txt\" is not text: its first line holds the control character 0x7F at character 26, "
             "exiting\n"},
        {"Latin-1 text in a UTF-8 locale",
         {"N0CALL_B", "-text", "h\xE9llo"},
         UTF8_LOCALE,
         "skerrin: argument 3 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"Latin-1 repeater in the C locale",
         {"N0\xE9", "-text", "HI"},
         C_LOCALE,
         "skerrin: argument 1 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"Latin-1 file name in a UTF-8 locale",
         {"N0CALL_B", "-file", folder.path + "/\xE9t\xE9.txt"},
         UTF8_LOCALE,
         "skerrin: argument 3 is not valid text in this locale's character set or in UTF-8, exiting\n"},
    };
    expectEachRefused(SKERRIN, rows);
}

// Such lines fail in the parser's Parse, before the program's own checks, so the output is the
// parser's and its wording is not pinned here.
TEST_F(SkerrinTest, LeavesACommandLineThatTheParserRejectsToTheParser)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
    };
    // Each row breaks one thing that main declared: -x is no option, -text must have a value, and
    // only one positional argument is taken.
    const Row rows[] = {
        {"undeclared option", {"N0CALL_B", "-x", "HI"}},
        {"option without its value", {"N0CALL_B", "-text"}},
        {"second positional argument", {"N0CALL_B", "N0CALL_C", "-text", "HI"}},
    };
    for (const Row& row : rows) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.exitStatus, 1) << row.name;
        EXPECT_NE(result.standardError, "") << row.name << ": the parser's report is missing";
        // The program puts its name before its own refusals, so that prefix would show that main
        // added a message to the parser's.
        EXPECT_EQ(result.standardError.find("skerrin: "), std::string::npos) << row.name;
        // The program has ended by now, so nothing more can be sent after this look at the queue.
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << row.name << ": something was sent";
    }
}

// Runs the program once a row and compares what it sent with the repeater, gateway and message
// that the row expects, each already filled with spaces to its full width.
TEST_F(SkerrinTest, TakesTheRepeaterAndMessageAsTheUserGaveThem)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        Environment environment;
        std::string repeater; // header bytes 18 to 25, and my call at 42 to 49
        std::string gateway;  // header bytes 26 to 33
        std::string message;  // 20 bytes, as the slow data carries them
    };
    // The gateway is the first seven characters of the repeater with G as the eighth: "n0c" gives
    // "N0C    G". Underscores become spaces before the cut, so "N0CALL__B" loses its B as the
    // ninth character. A character is sent as one byte: é as E9, and the euro sign 20AC in the
    // UTF-16 file as AC.
    const Row rows[] = {
        {"underscore and case",
         {"n0call_b", "-text", "HELLO"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "HELLO               "},
        {"short repeater",
         {"n0c", "-text", "HI"},
         UTF8_LOCALE,
         "N0C     ",
         "N0C    G",
         "HI                  "},
        {"long repeater is cut after the underscores",
         {"N0CALL__B", "-text", "HI"},
         UTF8_LOCALE,
         "N0CALL  ",
         "N0CALL G",
         "HI                  "},
        {"message keeps case and underscores",
         {"N0CALL_B", "-text", "hello_world"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "hello_world         "},
        {"long message is cut to 20",
         {"N0CALL_B", "-text", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "ABCDEFGHIJKLMNOPQRST"},
        {"an option given twice: its last value counts",
         {"N0CALL_B", "-text", "FIRST", "-text", "SECOND"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "SECOND              "},
        {"a value that looks like an option is the message",
         {"N0CALL_B", "-text", "--help"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "--help              "},
        {"empty message",
         {"N0CALL_B", "-text", ""},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         std::string(20, ' ')},
        {"first line of a file",
         {"N0CALL_B", "-file", folder.write("lines.txt", "FIRST LINE\r\nSECOND\n")},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "FIRST LINE          "},
        {"empty file",
         {"N0CALL_B", "-file", folder.write("empty.txt", "")},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         std::string(20, ' ')},
        {"UTF-8 file with a byte-order mark",
         {"N0CALL_B", "-file", folder.write("bom.txt", "\xEF\xBB\xBFh\xC3\xA9llo")},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "h\xE9llo               "},
        {"UTF-16 file with a byte-order mark",
         {"N0CALL_B", "-file", folder.write("utf16.txt", std::string("\xFF\xFEh\0\xE9\0\xAC\x20\n\0", 10))},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "h\xE9\xAC                 "},
        {"UTF-8 text in a UTF-8 locale",
         {"N0CALL_B", "-text", "h\xC3\xA9llo"},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "h\xE9llo               "},
        {"UTF-8 text in the C locale",
         {"N0CALL_B", "-text", "h\xC3\xA9llo"},
         C_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "h\xE9llo               "},
        {"file name of Greek and Japanese letters, outside every ANSI code page of Windows",
         {"N0CALL_B", "-file", folder.write("\xCE\xA9\xE6\x97\xA5.txt", "OMEGA\n")},
         UTF8_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "OMEGA               "},
        {"UTF-8 file name in the C locale",
         {"N0CALL_B", "-file", folder.write("\xC3\xA9t\xC3\xA9.txt", "SUMMER\n")},
         C_LOCALE,
         "N0CALL B",
         "N0CALL G",
         "SUMMER              "},
    };
    // Names the rows that could not be run. The others are still tested, and the skip is reported
    // only after the loop.
    std::string leftOut;
    for (const Row& row : rows) {
        if (!reachesTheProgramAsGiven(SKERRIN, row.arguments, row.environment)) {
            leftOut += std::string(" \"") + row.name + "\"";
            continue;
        }
        const RunResult result = run(row.arguments, row.environment);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        // Also empties the queue for the next row, whose stream would otherwise begin with
        // datagrams of this one.
        expectCarries(receiveStream(), row.repeater, row.gateway, row.message, row.name);
    }
    // A failure recorded in the loop still makes the test fail; the skip shows only when each row
    // that did run passed.
    if (!leftOut.empty())
        GTEST_SKIP() << "partly skipped: Wine cannot hand a Windows program the command lines of" << leftOut;
}

// The same kind of check as the test above, but in locales that are built for the run, so that it
// does not depend on which ones the machine has installed.
TEST_F(SkerrinTest, ReadsArgumentsInTheUsersLocale)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        const char* locale; // built from these sources with localedef
        const char* charmap;
        std::vector<std::string> arguments;
        std::string repeater;
        std::string gateway;
        std::string message;
    };
    // In the Greek row the bytes D2 92 are not valid in ISO-8859-7, so the name has to be read as
    // UTF-8 for the file to be found. In the Turkish row the locale's own upper case of i is a
    // dotted capital, but the callsign must still become "KI4ABC B".
    const Row rows[] = {
        {"Latin-1 text in a Latin-1 locale",
         "en_US",
         "ISO-8859-1",
         {"N0CALL_B", "-text", "h\xE9llo"},
         "N0CALL B",
         "N0CALL G",
         "h\xE9llo               "},
        {"Latin-1 file name and text in a Latin-1 locale",
         "en_US",
         "ISO-8859-1",
         {"N0CALL_B", "-file", folder.write("\xE9t\xE9.txt", "\xE9T\xE9\n")},
         "N0CALL B",
         "N0CALL G",
         "\xE9T\xE9                 "},
        {"UTF-8 file name not valid in a Greek locale",
         "el_GR",
         "ISO-8859-7",
         {"N0CALL_B", "-file", folder.write("\xD2\x92.txt", "GREEK\n")},
         "N0CALL B",
         "N0CALL G",
         "GREEK               "},
        {"upper case of i in a Turkish locale",
         "tr_TR",
         "UTF-8",
         {"ki4abc_b", "-text", "HI"},
         "KI4ABC B",
         "KI4ABC G",
         "HI                  "},
    };
    std::string unavailable;
    for (const Row& row : rows) {
        Environment locale;
        // Fills the environment that makes the program use the new locale. When the locale cannot
        // be built, the row is noted and passed over rather than counted as a failure.
        if (!buildLocale(folder, row.locale, row.charmap, locale)) {
            unavailable += std::string(" ") + row.locale + "." + row.charmap;
            continue;
        }
        const RunResult result = run(row.arguments, locale);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        expectCarries(receiveStream(), row.repeater, row.gateway, row.message, row.name);
    }
    if (!unavailable.empty())
        GTEST_SKIP() << "partly skipped: this machine cannot build the locales" << unavailable
                     << " (localedef and the locales package)";
}

// A device of endless NUL bytes is no message, and is read no further than a
// first line may go.
TEST_F(SkerrinTest, RefusesTheEndlessNulBytesOfDevZero)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << "a Windows program has no /dev/zero";
    // With no line end, reading stops at FirstLine's bound of 64 KiB, which is 16 full reads of
    // 4096 bytes. The line is then all NUL characters, and the first one is refused. Without the
    // bound the program would never end.
    expectRefused(
        run({"N0CALL_B", "-file", "/dev/zero"}),
        "skerrin: the file \"/dev/zero\" is not text: its first line holds the control character 0x00 "
        "at character 1, exiting\n",
        "/dev/zero");
}

// A pipe shows what a plain file cannot: how much was taken from it. A thread writes until the
// program closes its end, and the amount written tells how far the program read.
TEST_F(SkerrinTest, ReadsNoFurtherThanTheFirstLineOfAnEndlessPipe)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    std::string yes; // what yes writes
    // Two bytes at a time up to exactly 4096, so each write begins with a whole line.
    while (yes.size() < 4096)
        yes += "y\n";
    struct Row {
        const char* name;
        std::string written; // again and again
        std::string message;
    };
    // The first row ends its line at the second byte. The second never ends it, so the program
    // stops at 64 KiB and cuts that line to the 20 characters of a message.
    const Row rows[] = {
        {"a line end soon, as yes writes", yes, "y                   "},
        {"no line end ever", std::string(4096, 'y'), std::string(20, 'y')},
    };
    // A write after the program has closed the pipe fails rather than ending the test.
    struct sigaction ignore = {}, previous = {};
    // Set before the writing thread starts and put back after the last row, since the setting
    // holds for the whole test process.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    for (const Row& row : rows) {
        ScratchFolder folder;
        // The pipe must exist before the program starts, or the program would refuse a missing
        // file.
        PipeFile pipe(folder.path + "/message");
        ProgramRun program(SKERRIN, optionsOf({"N0CALL_B", "-file", pipe.path()}));
        // Comes before the thread is made: a failed assertion returns from the test at once, and
        // destroying a running thread that was not joined would end the whole test process.
        ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << row.name << ": the program never opened its message file";
        // Far more than the program may read; a program that read it all would
        // still end, after it.
        constexpr size_t MOST = size_t(16) << 20;
        size_t written = 0;
        // Shares written with the test without a lock, which is right only because the test reads
        // it after the join.
        std::thread writer([&] {
            // Ends when a write fails because the program has closed its end, or at 16 MiB.
            while (written < MOST && pipe.write(row.written))
                written += row.written.size();
            // Gives a program that is still reading an end of file, so that the wait below comes
            // to an end.
            pipe.close();
        });
        // The program is waited for while the thread still writes; joining first would let a
        // program that reads too much run on to the 16 MiB before anything is checked.
        EXPECT_EQ(program.wait(), 0) << row.name << ": " << program.standardError();
        expectNoFaultReport(program, row.name);
        writer.join();
        // What it read, and what the pipe holds besides.
        EXPECT_LT(written, size_t(1) << 20) << row.name << ": the program read on beyond its first line";
        expectCarries(receiveStream(), "N0CALL B", "N0CALL G", row.message, row.name);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

// The stream from the small file is the measure for the large one, so the large file must change
// neither the message nor any other part that expectSameStreamAs compares.
TEST_F(SkerrinTest, SendsTheSameStreamForALargeFileAsForASmallOne)
{
    ScratchFolder folder;
    std::string manyLines;
    while (manyLines.size() < (size_t(8) << 20))
        manyLines += "a line after the first one\n";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Has no line end at all, and at 1 MiB is 16 times the 64 KiB that are kept. The cut line
    // still begins with the alphabet, so its first 20 characters are those of the small file.
    std::string longLine;
    while (longLine.size() < (size_t(1) << 20))
        longLine += alphabet;
    // The lengths 12 and 16 are given because the text holds zero bytes: a mark of 2 bytes and 5
    // units of 2 bytes here, and 8 units for each line added below.
    std::string utf16Lines(std::string("\xFF\xFEH\0I\0 \0\xE9\0\n\0", 12));
    while (utf16Lines.size() < (size_t(8) << 20))
        utf16Lines += std::string("a\0 \0l\0i\0n\0e\0\r\0\n\0", 16);
    struct Row {
        const char* name;
        std::string small;
        std::string large;
    };
    // The small UTF-16 file has no line end, so its line ends with the file, while the large one's
    // ends at a line feed. Both must give the same message.
    const Row rows[] = {
        {"8 MiB of lines after the first", "HELLO BIG\n", "HELLO BIG\n" + manyLines},
        {"a first line of 1 MiB", alphabet + "\n", longLine},
        {"UTF-16, 8 MiB of lines after the first", std::string("\xFF\xFEH\0I\0 \0\xE9\0", 10), utf16Lines},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(run({"N0CALL_B", "-file", folder.write("small", row.small)}).exitStatus, 0) << row.name;
        // Collected before the large file is sent, so the two streams stay apart.
        const std::vector<Datagram> small = receiveStream();
        const RunResult result = run({"N0CALL_B", "-file", folder.write("large", row.large)});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        expectSameStreamAs(receiveStream(), small, row.name);
    }
}

} // namespace

} // namespace dstar
