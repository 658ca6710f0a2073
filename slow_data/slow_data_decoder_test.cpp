/*
 * Tests the decoder on lists of frames, made either by the encoders, for round trips of messages
 * and positions, or by hand from single blocks. The helpers build whole superframes, which the
 * tests then cut, overwrite and join to imitate lost frames and mixed contents before feed passes
 * them in order to a fresh decoder. Message parts and counts are checked apart from GPS data,
 * where the expected result is split into the closed run and the one still open.
 */
#include "slow_data/slow_data_decoder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "slow_data/dprs_sentence.h"
#include "slow_data/gps_encoder.h"
#include "slow_data/slow_data_encoder.h"
#include "testing/expected_dprs.h"

namespace dstar {

namespace {

// A frame's number and its slow-data bytes as sent.
struct Frame {
    // In a whole superframe this equals the frame's index, which the erasing and overwriting by
    // index below rely on.
    uint8_t number;
    std::array<uint8_t, SLOW_DATA_LENGTH> sent;
};

// The superframe that skerrin sends for text, from the encoder.
std::vector<Frame> textSuperframe(const wxString& text)
{
    SlowDataEncoder encoder;
    encoder.setText(text);
    std::vector<Frame> frames;
    // One sync frame and ten blocks of two frames; the four message parts take frames 1 to 8 and
    // filler the rest.
    for (uint8_t number = 0; number <= 20; ++number) {
        Frame frame{number, {}};
        encoder.slowDataOfFrame(number, frame.sent.data());
        frames.push_back(frame);
    }
    return frames;
}

// A block of six bytes, scrambled, as the two frames that carry it.
std::vector<Frame> blockFrames(uint8_t first, const std::array<uint8_t, 6>& block)
{
    // first must be odd, as the decoder takes odd frames for first halves. The cast is needed
    // because first + 1 is an int, which braces refuse to narrow.
    std::vector<Frame> frames = {{first, {block[0], block[1], block[2]}},
                                 {uint8_t(first + 1), {block[3], block[4], block[5]}}};
    // Each frame is scrambled by itself, because the decoder undoes it frame by frame, with the
    // same function.
    for (Frame& frame : frames)
        scrambleSlowData(frame.sent.data());
    return frames;
}

void feed(SlowDataDecoder& decoder, const std::vector<Frame>& frames)
{
    for (const Frame& frame : frames) {
        // addFrame takes a reference to a plain array of exactly this length, to which a
        // std::array can't bind.
        uint8_t sent[SLOW_DATA_LENGTH];
        std::copy(frame.sent.begin(), frame.sent.end(), sent);
        decoder.addFrame(frame.number, sent);
    }
}

std::vector<Frame> without(std::vector<Frame> frames, uint8_t number)
{
    // Erases by index, so the frames must be a superframe from its sync frame on, with no gap up
    // to this number.
    frames.erase(frames.begin() + number);
    return frames;
}

TEST(SlowData, DecodingGivesBackWhatWasEncoded)
{
    struct Case {
        std::string name;
        wxString text;
        std::string message; // the 20 bytes decoded
    };
    // Each character travels as one byte: U+00E9 as 0xE9, but U+20AC as 0xAC alone, so the last
    // row does not get its text back.
    const std::vector<Case> cases = {
        {"a whole message", "HELLO FROM SKERRIN 1", "HELLO FROM SKERRIN 1"},
        {"a short message is filled with spaces", "CQ", "CQ                  "},
        {"a long message is cut to 20", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"an empty message", "", std::string(20, ' ')},
        {"case and underscores unchanged", "hello_World", "hello_World         "},
        {"Latin-1 bytes as they came", wxString::FromUTF8("h\xC3\xA9llo"), "h\xE9llo               "},
        {"the low 8 bits of wider characters", wxString::FromUTF8("\xE2\x82\xAC"), "\xAC                   "},
    };
    for (const Case& row : cases) {
        SlowDataDecoder decoder;
        feed(decoder, textSuperframe(row.text));
        // Holds for the empty text as well: the encoder sends all four parts as spaces, and the
        // decoder notes that a part came, not what it contains.
        EXPECT_TRUE(decoder.hasMessage()) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        EXPECT_TRUE(decoder.otherBlocks().empty()) << row.name << ": the filler was counted";
    }
}

TEST(SlowDataDecoder, PutsTheMessageTogetherFromItsFourPartsAndCountsOtherBlocks)
{
    struct Case {
        std::string name;
        std::vector<Frame> frames;
        bool hasMessage;
        std::string message;
        std::map<uint8_t, size_t> others;
    };
    std::vector<Frame> twice = textSuperframe("TWICE");
    const std::vector<Frame> again = textSuperframe("NET TONIGHT 20:00");
    twice.insert(twice.end(), again.begin(), again.end());
    std::vector<Frame> withGps = textSuperframe("HELLO");
    const std::vector<Frame> gps = blockFrames(9, {0x35, '$', 'G', 'P', 'G', 'G'});
    // Frames 9 and 10 are the first after the message, so this replaces filler and leaves all four
    // parts in place.
    std::copy(gps.begin(), gps.end(), withGps.begin() + 9);
    // Part 1 in frames 5 and 6, not its usual 3 and 4, and without a sync frame: the low digit of
    // 0x41 alone puts it at bytes 5 to 9.
    const std::vector<Frame> odd = blockFrames(5, {0x41, 'A', 'B', 'C', 'D', 'E'});
    const std::vector<Frame> oddPart = {odd[0], odd[1]};
    // Frame 5 followed directly by frame 8. They are a first and a second half, but 5 + 1 is not
    // 8, so they must not be joined.
    const std::vector<Frame> halves = {blockFrames(5, {0x41, 'A', 'B', 0, 0, 0})[0],
                                       blockFrames(7, {0, 0, 0, 'C', 'D', 'E'})[1]};
    // Losing frame 4 costs all five bytes of part 1, also those that frame 3 did bring, since only
    // whole blocks are read.
    const std::vector<Case> cases = {
        {"the later superframe's parts replace the earlier", twice, true, "NET TONIGHT 20:00   ", {}},
        {"a GPS block among filler", withGps, true, "HELLO               ", {{0x30, 1}}},
        {"a frame of part 1 lost",
         without(textSuperframe("ABCDEFGHIJKLMNOPQRST"), 4),
         false,
         "ABCDE     KLMNOPQRST",
         {}},
        {"one part alone", oddPart, false, "     ABCDE          ", {}},
        {"halves of two different blocks", halves, false, std::string(20, ' '), {}},
        {"nothing", {}, false, std::string(20, ' '), {}},
    };
    for (const Case& row : cases) {
        SlowDataDecoder decoder;
        feed(decoder, row.frames);
        EXPECT_EQ(decoder.hasMessage(), row.hasMessage) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        EXPECT_EQ(decoder.otherBlocks(), row.others) << row.name;
    }
}

// The superframes of GPS data, from the GPS encoder, one after the other.
std::vector<Frame> gpsSuperframes(const std::string& data)
{
    const GpsEncoder encoder(data);
    std::vector<Frame> frames;
    // Numbers start again at 0 in each superframe, so index 21 of the result is the second sync
    // frame and index 22 the frame 1 after it.
    for (size_t k = 0; k < encoder.superframeCount(); ++k) {
        for (uint8_t number = 0; number <= 20; ++number) {
            Frame frame{number, {}};
            encoder.slowDataOfFrame(k, number, frame.sent.data());
            frames.push_back(frame);
        }
    }
    return frames;
}

// A superframe of the sync and first blocks of this kind, each six bytes long and
// scrambled, then filler.
std::vector<Frame> superframeOf(const std::array<uint8_t, 6>& block)
{
    std::vector<Frame> frames = {{0, {SLOW_DATA_SYNC[0], SLOW_DATA_SYNC[1], SLOW_DATA_SYNC[2]}}};
    // Ten blocks, starting at frames 1, 3 and so on to 19. The given block goes first because that
    // one sets the kind of the superframe.
    for (uint8_t first = 1; first < 21; first += 2) {
        const std::vector<Frame> two = blockFrames(
            first, first == 1 ? block : std::array<uint8_t, 6>{0x66, 0x66, 0x66, 0x66, 0x66, 0x66});
        frames.insert(frames.end(), two.begin(), two.end());
    }
    return frames;
}

std::vector<Frame> joined(const std::vector<std::vector<Frame>>& parts)
{
    std::vector<Frame> frames;
    for (const std::vector<Frame>& part : parts)
        frames.insert(frames.end(), part.begin(), part.end());
    return frames;
}

TEST(SlowData, DecodingGivesBackThePositionThatWasEncoded)
{
    struct Case {
        std::string name;
        StationPosition station;
        std::string myCall;
    };
    // The last row is 33 * 6000 + 5213 south, or 33 degrees 52.13 minutes; the two rows before it
    // use the ends of both ranges.
    const std::vector<Case> cases = {
        {"London, no comment: two superframes", {{309044, -767}, "D&", ""}, "N0CALL B"},
        {"zero", {{0, 0}, "/-", "home"}, "N0CALL  "},
        {"the poles and the date line", {{540000, -1080000}, "\\>", "x"}, "N0CALL B"},
        {"the other pole", {{-540000, 1080000}, "/r", ""}, "N0CALL B"},
        {"the longest comment: three superframes",
         {{-203213, 907256}, "D&", std::string(43, '~')},
         "VK2RWI C"},
    };
    for (const Case& row : cases) {
        // 45296 seconds is 12:34:56, so hours, minutes and seconds all differ and a mix-up would
        // show.
        const std::string sentence = buildDprsSentence(row.station, myCallField(row.myCall), 45296);
        SlowDataDecoder decoder;
        // The text superframe at the end is needed to close the run; without it the sentence would
        // still be in openGpsData().
        feed(decoder, joined({textSuperframe("HELLO"), gpsSuperframes(sentence), textSuperframe("HELLO")}));
        EXPECT_EQ(decoder.gpsData(), sentence) << row.name;
        EXPECT_EQ(decoder.openGpsData(), "") << row.name;
        EXPECT_EQ(decoder.message(), "HELLO               ") << row.name;
        const DprsReading reading = readDprsSentence(decoder.gpsData());
        // report is dereferenced below, so a null one must end the test here.
        ASSERT_NE(reading.report, nullptr) << row.name << ": " << reading.reason;
        EXPECT_EQ(reading.report->station, row.station) << row.name;
        EXPECT_EQ(reading.report->secondsOfDay, 45296) << row.name;
    }
}

TEST(SlowDataDecoder, PutsGpsDataTogetherAsAReceiverDoes)
{
    // Fifty bytes fill the ten blocks of one superframe, so the three bytes added to them travel
    // in the first block of a second.
    const std::string fifty(50, 'a');
    std::vector<Frame> lostSync = gpsSuperframes(fifty + "bcd");
    // Frame 20 is now followed by frame 1, and the falling number alone must tell the decoder that
    // a new superframe began.
    lostSync.erase(lostSync.begin() + 21);
    std::vector<Frame> lostFirst = gpsSuperframes(fifty + "bcd");
    // Frame 2 now comes without its first half, so the block with bcd is dropped and the kind of
    // this superframe stays unknown.
    lostFirst.erase(lostFirst.begin() + 22);
    std::vector<Frame> shared = textSuperframe("HELLO");
    const std::vector<Frame> gpsBlock = blockFrames(9, {0x35, '$', '$', 'C', 'R', 'C'});
    std::copy(gpsBlock.begin(), gpsBlock.end(), shared.begin() + 9);
    std::vector<Frame> textAfterGps = gpsSuperframes("ABCDE");
    const std::vector<Frame> textBlock = blockFrames(3, {0x40, 'H', 'E', 'L', 'L', 'O'});
    // ABCDE takes only frames 1 and 2, so this overwrites filler in a superframe already known to
    // carry GPS data.
    std::copy(textBlock.begin(), textBlock.end(), textAfterGps.begin() + 3);
    struct Case {
        std::string name;
        std::vector<Frame> frames;
        std::string closed;
        std::string open;
    };
    // The first byte's low digit is the count: 0x33 carries xyz, 0x30 nothing, and 0x3F asks for
    // 15 but gets the five bytes a block has. A superframe that starts with filler is neither GPS,
    // text nor header, so the open run passes over it unchanged.
    const std::vector<Case> cases = {
        {"closed by a text superframe", joined({gpsSuperframes("ABCDEFG"), textSuperframe("X")}), "ABCDEFG",
         ""},
        {"closed by a header superframe",
         joined({gpsSuperframes("ABCDEFG"), superframeOf({0x55, 'N', '0', 'C', 'A', 'L'})}), "ABCDEFG", ""},
        {"the stream ends within it", joined({textSuperframe("X"), gpsSuperframes("ABCDEFG")}), "",
         "ABCDEFG"},
        {"continued over superframes", joined({gpsSuperframes(fifty + "bcd"), textSuperframe("X")}),
         fifty + "bcd", ""},
        {"a superframe of filler neither closes nor carries it",
         joined({gpsSuperframes(fifty), superframeOf({0x66, 0x66, 0x66, 0x66, 0x66, 0x66}),
                 superframeOf({0x33, 'x', 'y', 'z', 0x66, 0x66}), textSuperframe("X")}),
         fifty + "xyz", ""},
        {"the sync of the second superframe lost", joined({lostSync, textSuperframe("X")}), fifty + "bcd",
         ""},
        {"frame 1 of the second superframe lost: it is not read", joined({lostFirst, textSuperframe("X")}),
         fifty, ""},
        {"GPS blocks in a text superframe are not GPS data", joined({shared, textSuperframe("X")}), "", ""},
        {"a text block after the first GPS block does not close it",
         joined({textAfterGps, textSuperframe("X")}), "ABCDE", ""},
        {"the latest of two",
         joined(
             {gpsSuperframes("FIRST"), textSuperframe("X"), gpsSuperframes("SECOND"), textSuperframe("X")}),
         "SECOND", ""},
        {"the latest closed, another cut short",
         joined({gpsSuperframes("FIRST"), textSuperframe("X"), gpsSuperframes("SEC")}), "FIRST", "SEC"},
        {"a count of 0 carries nothing, beyond 5 five bytes",
         joined({superframeOf({0x30, 'a', 'b', 'c', 'd', 'e'}), superframeOf({0x3F, 'f', 'g', 'h', 'i', 'j'}),
                 textSuperframe("X")}),
         "fghij", ""},
        {"nothing", {}, "", ""},
    };
    for (const Case& row : cases) {
        SlowDataDecoder decoder;
        feed(decoder, row.frames);
        EXPECT_EQ(decoder.gpsData(), row.closed) << row.name;
        EXPECT_EQ(decoder.openGpsData(), row.open) << row.name;
    }
}

TEST(SlowDataDecoder, KeepsNoMoreGpsDataThanItsLimit)
{
    SlowDataDecoder decoder;
    // After 204 blocks of five bytes the run holds 1020, so the next block adds four and the rest
    // nothing. No text superframe follows, so the data stays in the open run.
    feed(decoder, gpsSuperframes(std::string(GPS_DATA_LIMIT + 100, 'a')));
    EXPECT_EQ(decoder.openGpsData(), std::string(GPS_DATA_LIMIT, 'a'));
}

} // namespace

} // namespace dstar
