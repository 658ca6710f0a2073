/*
 * Feeds built packets to a StreamReport and checks what it then says of the stream: its header and
 * changes of header, the numbering and lateness of its frames, its slow data and its voice. Where
 * a table of streams is used, each row gets a fresh report, so nothing known of one stream reaches
 * the next. Packets go in by arrival order and the facts are mostly read once all are in. The last
 * two tests look after every packet instead, because the voice and the slots lost before it belong
 * to the latest frame and are replaced as the next one comes.
 */
#include "dsvtdump/stream_report.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "link/frame_clock.h"
#include "link/packet_layout.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "testing/stream_checks.h"
#include "testing/test_streams.h"

namespace dstar {

namespace {

TEST(StreamReport, PutsAStreamTogetherPacketByPacket)
{
    // One stream to send and the facts expected once its last packet is in. The streams carry two
    // copies of the header ahead of their frames, so copies is 2 in every row, even where the
    // checksum is bad or absent.
    struct Case {
        std::string name;
        std::vector<Arrival> arrivals;
        size_t copies;
        ChecksumVerdict checksum;
        size_t frames;
        uint8_t first;
        uint8_t last;
        // Counts the steps that go wrong, not the frames lost. 0, 1, 3, 4 has one (1 to 3), and 0,
        // 1, 1, 2 has one (1 to 1). Swapping two frames costs three: in 0, 2, 1, 3 none of 0 to 2,
        // 2 to 1 and 1 to 3 is a step to the next number.
        size_t sequenceErrors;
        bool ended;
        // The end frame's byte as it came, with its flag 0x40 still set: after frames 0 and 1 it
        // is number 2, so 0x42, and after frame 20 the number wraps to 0, so 0x40. It stays 0 when
        // no end frame came.
        uint8_t endSequence;
        // True just for the row with a whole superframe of 21 frames. The other rows have two or
        // four frames, too few to bring the whole text.
        bool hasMessage;
    };
    // Flipping one bit of the checksum leaves the header's other fields as they were, so the
    // verdict alone changes and the my call checked below still reads the same.
    Bytes badChecksum = headerPacket();
    badChecksum[CHECKSUM_OFFSET] ^= 0x01;
    // Both checksum bytes at 0xFF mean that the sender gave no checksum. The verdict must then be
    // NONE and not BAD, although the value does not match the header.
    Bytes noChecksum = headerPacket();
    noChecksum[CHECKSUM_OFFSET] = 0xFF;
    noChecksum[CHECKSUM_OFFSET + 1] = 0xFF;
    // The row that starts at 19 shows that 0 after 20 is the next number and no error. It also has
    // no end frame, so ended stays false while the frames are still counted.
    const std::vector<Case> cases = {
        {"a text message", streamOf(numbersFrom(0, 20), true), 2, ChecksumVerdict::OK, 21, 0x00, 0x14, 0,
         true, 0x40, true},
        {"a bad check value", streamOf({0, 1}, true, badChecksum), 2, ChecksumVerdict::BAD, 2, 0x00, 0x01, 0,
         true, 0x42, false},
        {"no check value", streamOf({0, 1}, true, noChecksum), 2, ChecksumVerdict::NONE, 2, 0x00, 0x01, 0,
         true, 0x42, false},
        {"into the next superframe", streamOf({19, 20, 0, 1}, false), 2, ChecksumVerdict::OK, 4, 19, 1, 0,
         false, 0, false},
        {"a frame missing", streamOf({0, 1, 3, 4}, true), 2, ChecksumVerdict::OK, 4, 0, 4, 1, true, 0x45,
         false},
        {"a frame twice", streamOf({0, 1, 1, 2}, true), 2, ChecksumVerdict::OK, 4, 0, 2, 1, true, 0x43,
         false},
        {"two frames swapped", streamOf({0, 2, 1, 3}, true), 2, ChecksumVerdict::OK, 4, 0, 3, 3, true, 0x44,
         false},
    };
    for (const Case& row : cases) {
        StreamReport report(STREAM);
        for (const Arrival& arrival : row.arrivals)
            EXPECT_TRUE(report.add(arrival.packet.data(), arrival.packet.size(), arrival.receivedNs))
                << row.name;
        const StreamFacts& facts = report.facts();
        // A fatal check, since the next line reads through the pointer and would crash the whole
        // test program on null.
        ASSERT_NE(facts.header, nullptr) << row.name;
        EXPECT_EQ(std::string(facts.header->myCall.begin(), facts.header->myCall.end()), "N0CALL B")
            << row.name;
        EXPECT_EQ(facts.headerCopies, row.copies) << row.name;
        EXPECT_EQ(facts.checksum, row.checksum) << row.name;
        EXPECT_EQ(facts.frames, row.frames) << row.name;
        EXPECT_EQ(facts.firstSequence, row.first) << row.name;
        EXPECT_EQ(facts.lastSequence, row.last) << row.name;
        EXPECT_EQ(facts.sequenceErrors, row.sequenceErrors) << row.name;
        EXPECT_EQ(facts.ended, row.ended) << row.name;
        EXPECT_EQ(facts.endSequence, row.endSequence) << row.name;
        // The first packet is a header copy, sent at 1000 ms, so the stream's time starts at its
        // header and not at its first frame.
        EXPECT_EQ(facts.firstNs, 1000 * NS_PER_MS) << row.name;
        EXPECT_EQ(facts.lastNs, row.arrivals.back().receivedNs) << row.name;
        // Every frame of these streams is 1 ms late.
        EXPECT_TRUE(facts.timed) << row.name;
        // Lateness is kept as a maximum and a sum. With every frame 1 ms behind the grid the
        // maximum stays 1 ms however long the stream is, while the sum grows with the frames: 21
        // ms for the 21 frames of the first row.
        EXPECT_EQ(facts.maximumLatenessNs, NS_PER_MS) << row.name;
        EXPECT_EQ(facts.totalLatenessNs, int64_t(row.frames) * NS_PER_MS) << row.name;
        EXPECT_EQ(report.slowData().hasMessage(), row.hasMessage) << row.name;
        if (row.hasMessage) {
            // The message keeps the spaces that pad it to its full length, so the expected text
            // has them too.
            EXPECT_EQ(report.slowData().message(), "HELLO               ") << row.name;
        }
    }
}

TEST(StreamReport, TimesFramesOnlyFromAHeaderThatCameFirst)
{
    // The grid starts at the last header copy before the first frame. Here a frame comes at 1020
    // ms and the header at 1030 ms, so there is no start to count from. The late header is still
    // counted as a copy, but it must not start the grid for the frame at 1040 ms.
    StreamReport report(STREAM);
    const Bytes frame = framePacket(0);
    const Bytes header = headerPacket();
    ASSERT_TRUE(report.add(frame.data(), frame.size(), 1020 * NS_PER_MS));
    ASSERT_TRUE(report.add(header.data(), header.size(), 1030 * NS_PER_MS)); // a late copy
    ASSERT_TRUE(report.add(frame.data(), frame.size(), 1040 * NS_PER_MS));
    EXPECT_FALSE(report.facts().timed);
    EXPECT_EQ(report.facts().headerCopies, 1u);
    EXPECT_EQ(report.facts().frames, 2u);
}

// headerPacket with another my call, its checksum made to match.
Bytes headerFrom(const std::string& myCall)
{
    // Starts from the standard header so that the my call and the checksum are all that differ
    // from it.
    Bytes packet = headerPacket();
    // Fills the whole field, padding a short name with spaces: "THIRD" becomes "THIRD   ". Without
    // the padding the end of the standard call would show through. A name longer than the field is
    // cut.
    for (size_t i = 0; i < CALLSIGN_LENGTH; ++i)
        packet[MY_OFFSET + i] = uint8_t(i < myCall.size() ? myCall[i] : ' ');
    // Has to come after the call is written, since the checksum covers the callsigns. It is stored
    // low byte first.
    const uint16_t checksum = headerChecksum(packet.data() + FLAGS_OFFSET);
    packet[CHECKSUM_OFFSET] = uint8_t(checksum);
    packet[CHECKSUM_OFFSET + 1] = uint8_t(checksum >> 8);
    return packet;
}

TEST(StreamReport, TellsAHeaderThatChangedFromACopy)
{
    const Bytes first = headerPacket();
    // Differs from the first header in its checksum alone. Whether a header is a copy is decided
    // by its flags, callsigns and suffix, so this one counts as a copy.
    Bytes badCopy = first;
    badCopy[CHECKSUM_OFFSET] ^= 0x01;
    const Bytes second = headerFrom("SECOND");
    const Bytes third = headerFrom("THIRD");
    Bytes badSecond = second;
    badSecond[CHECKSUM_OFFSET] ^= 0x01;
    struct Case {
        std::string name;
        std::vector<Bytes> packets; // in order; an empty one stands for the next frame
        size_t copies;
        std::string changedMyCall; // empty: no change
        size_t changedCopies;
        // Frames that had come before the first copy of the latest changed header. In first,
        // frame, second, frame, frame, third the answer is 3, for third. A repeat of the same
        // changed header does not move it: first, frame, second, second gives 1.
        size_t afterFrames;
        ChecksumVerdict changedChecksum;
    };
    // Left empty on purpose: the loop below puts the next numbered frame in its place, so the rows
    // can show the order of packets without numbering the frames themselves.
    const Bytes frame;
    const std::vector<Case> cases = {
        {"two copies", {first, first, frame}, 2, "", 0, 0, ChecksumVerdict::NONE},
        {"a copy whose checksum fails is still a copy",
         {first, badCopy, frame},
         2,
         "",
         0,
         0,
         ChecksumVerdict::NONE},
        {"another header after two frames",
         {first, first, frame, frame, second, frame},
         2,
         "SECOND  ",
         1,
         2,
         ChecksumVerdict::OK},
        {"another header twice",
         {first, frame, second, second, frame},
         1,
         "SECOND  ",
         2,
         1,
         ChecksumVerdict::OK},
        {"another header before any frame", {first, second, frame}, 1, "SECOND  ", 1, 0, ChecksumVerdict::OK},
        {"its verdict is its own", {first, frame, badSecond}, 1, "SECOND  ", 1, 1, ChecksumVerdict::BAD},
        {"two changes: the latest is shown, and both counted",
         {first, frame, second, frame, frame, third},
         1,
         "THIRD   ",
         2,
         3,
         ChecksumVerdict::OK},
        {"back to the first: a copy of it",
         {first, frame, second, frame, first},
         2,
         "SECOND  ",
         1,
         1,
         ChecksumVerdict::OK},
    };
    for (const Case& row : cases) {
        StreamReport report(STREAM);
        int64_t now = 1000 * NS_PER_MS;
        uint8_t number = 0;
        for (const Bytes& packet : row.packets) {
            // The number goes up just when a frame is sent, so headers put between frames cause no
            // gap in the numbering.
            const Bytes bytes = packet.empty() ? framePacket(number++) : packet;
            // Time moves on by 1 ms with every packet, headers included, so the first one arrives
            // at 1001 ms. Nothing here checks lateness.
            EXPECT_TRUE(report.add(bytes.data(), bytes.size(), now += NS_PER_MS)) << row.name;
        }
        const StreamFacts& facts = report.facts();
        ASSERT_NE(facts.header, nullptr) << row.name;
        EXPECT_EQ(std::string(facts.header->myCall.begin(), facts.header->myCall.end()), "N0CALL B")
            << row.name << ": the first header is the stream's";
        EXPECT_EQ(facts.headerCopies, row.copies) << row.name;
        if (row.changedMyCall.empty()) {
            EXPECT_EQ(facts.changedHeader, nullptr) << row.name;
            EXPECT_EQ(facts.changedCopies, 0u) << row.name;
            // With no change there is no changed header to read, so the checks below, which need
            // one, are skipped.
            continue;
        }
        ASSERT_NE(facts.changedHeader, nullptr) << row.name;
        EXPECT_EQ(std::string(facts.changedHeader->myCall.begin(), facts.changedHeader->myCall.end()),
                  row.changedMyCall)
            << row.name;
        EXPECT_EQ(facts.changedCopies, row.changedCopies) << row.name;
        EXPECT_EQ(facts.changedAfterFrames, row.afterFrames) << row.name;
        EXPECT_EQ(facts.changedChecksum, row.changedChecksum) << row.name;
    }
}

TEST(StreamReport, RefusesOtherStreamsAndDatagramsThatAreNotLinkPackets)
{
    struct Case {
        std::string name;
        Bytes bytes;
    };
    // One byte short of a voice packet, to show that the length must be right even when the bytes
    // that are there are those of a good frame.
    Bytes cut = framePacket(0);
    cut.resize(VOICE_PACKET_LENGTH - 1);
    const std::vector<Case> cases = {
        {"another stream's header", headerPacket(0x4321)},
        {"another stream's frame", framePacket(0, nullptr, 0x4321)},
        {"a frame cut short", cut},
        {"text", textBytes("hello gateway")},
        {"nothing", {}},
    };
    for (const Case& row : cases) {
        // Every row has its own report, so a refused packet that did leave a trace could not hide
        // behind an earlier row.
        StreamReport report(STREAM);
        EXPECT_FALSE(report.add(row.bytes.data(), row.bytes.size(), 1000 * NS_PER_MS)) << row.name;
        EXPECT_EQ(report.facts().header, nullptr) << row.name;
        EXPECT_EQ(report.facts().frames, 0u) << row.name;
        // The arrival time must stay unset too. If a refused packet were noted as an arrival, the
        // stream would seem to start at a datagram that was never part of it.
        EXPECT_EQ(report.facts().firstNs, 0) << row.name;
    }
}

// Gives a pointer because a StreamReport can't be copied. The checks inside are EXPECT and not
// ASSERT, as a fatal check returns without a value and so can't be used in a function that returns
// one.
std::unique_ptr<StreamReport> reportOf(const std::vector<Arrival>& arrivals)
{
    std::unique_ptr<StreamReport> report(new StreamReport(STREAM));
    for (const Arrival& arrival : arrivals)
        EXPECT_TRUE(report->add(arrival.packet.data(), arrival.packet.size(), arrival.receivedNs));
    return report;
}

const StationPosition LONDON = {{309044, -767}, "D&", ""};
const StationPosition SYDNEY = {{-203213, 907256}, "/r", "Repeater 439.975 -5"};

TEST(StreamReport, ShowsTheSentenceOfTheLatestRunThatReadsAsAPosition)
{
    // The cases fix which sentence wins. A later one that is closed replaces an earlier one even
    // when its CRC is bad. A later one still open when the stream ends replaces it only if it
    // reads as a position; otherwise the earlier one is shown. With no earlier one, the open one
    // is shown and marked as cut.
    struct Case {
        std::string name;
        std::vector<FrameSlowData> slowData;
        bool found;
        bool cut;
        std::string sentence;
        bool crcHolds;
        const StationPosition* station; // null: no position read
    };
    const std::string london = sentenceFrom(LONDON);
    const std::string sydney = sentenceFrom(SYDNEY);
    const std::string bad = sentenceWithABadCrc(SYDNEY);
    // The false leaves out the text that would close the GPS data. Of the last superframe's 21
    // frames 18 are then dropped, leaving the first frame and one block of two. So 50 + 5 = 55 of
    // the 59 bytes arrive, which is why the row below expects the sentence without its last 4.
    std::vector<FrameSlowData> cutInTheSecondSuperframe = positionSlowData({london}, false);
    // London's sentence is 59 bytes: the second superframe's first block holds 5
    // of the last 9, and the stream ends before its second.
    cutInTheSecondSuperframe.resize(cutInTheSecondSuperframe.size() - 18);
    std::vector<FrameSlowData> wholeThenCut = positionSlowData({london, sydney}, false);
    // Ten frames are five blocks of two, so 11 of the last superframe's 21 frames stay: the first
    // and five blocks of 5 bytes. With the 50 bytes of the superframe before, 75 of the 78 arrive.
    wholeThenCut.resize(wholeThenCut.size() - 10); // Sydney's 78 bytes lose their last 3
    const std::vector<Case> cases = {
        {"a position, closed by text", positionSlowData({london}), true, false, london, true, &LONDON},
        {"a position the stream's end closes", positionSlowData({london}, false), true, false, london, true,
         &LONDON},
        {"a bad CRC", positionSlowData({bad}), true, false, bad, false, nullptr},
        {"text alone", textSuperframe(), false, false, "", false, nullptr},
        {"GPS data without a sentence", positionSlowData({"$GPGGA,123456,5130.44,N\r\n"}), false, false, "",
         false, nullptr},
        {"a sentence cut by the stream's end", cutInTheSecondSuperframe, true, true,
         london.substr(0, london.size() - 4), false, nullptr},
        {"two sentences: the later", positionSlowData({london, sydney}), true, false, sydney, true, &SYDNEY},
        {"a whole one, then one cut by the stream's end", wholeThenCut, true, false, london, true, &LONDON},
        {"a whole one, then a bad CRC closed", positionSlowData({london, bad}), true, false, bad, false,
         nullptr},
        {"a whole one, then a bad CRC left open", positionSlowData({london, bad}, false), true, false, london,
         true, &LONDON},
        {"a whole one, then another left open", positionSlowData({london, sydney}, false), true, false,
         sydney, true, &SYDNEY},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<StreamReport> report = reportOf(streamCarrying(row.slowData));
        const SentenceFound found = report->sentence();
        EXPECT_EQ(found.found, row.found) << row.name;
        EXPECT_EQ(found.cut, row.cut) << row.name;
        EXPECT_EQ(found.sentence, row.sentence) << row.name;
        EXPECT_EQ(found.reading.crcHolds, row.crcHolds) << row.name;
        // Fatal, because the checks below read through the report when a station is expected. The
        // decoder's reason is printed to tell why a position was not read.
        ASSERT_EQ(found.reading.report != nullptr, row.station != nullptr)
            << row.name << ": " << found.reading.reason;
        if (row.station) {
            EXPECT_EQ(found.reading.report->station, *row.station) << row.name;
            // The sentence writes the station with a hyphen where the header's my call has a
            // space.
            EXPECT_EQ(found.reading.report->source, "N0CALL-B") << row.name;
            EXPECT_EQ(found.reading.report->secondsOfDay, 12 * 3600 + 34 * 60 + 56) << row.name;
        }
        // Holds in all rows: GPS data, whole, damaged or cut, must not disturb the text message
        // sent in the same slow data.
        EXPECT_EQ(report->slowData().message(), "HELLO               ") << row.name;
    }
}

TEST(StreamReport, GivesBackThePositionThatTheEncoderPutIntoAStream)
{
    // Positions at the edges of what can be written. 540000 is 90 * 6000 and 1080000 is 180 *
    // 6000, the largest latitude and longitude. 12 * 6000 + 5999 is 12 degrees 59.99 minutes,
    // where rounding up would spill into the next degree. {-1, 1} is the smallest step south and
    // east, which has to keep its signs.
    struct Case {
        std::string name;
        StationPosition station;
    };
    const std::vector<Case> cases = {
        {"London, the default symbol", LONDON},
        {"Sydney, a comment", SYDNEY},
        {"zero", {{0, 0}, "/-", "home"}},
        {"the north pole, the date line east", {{540000, 1080000}, "\\>", ""}},
        {"the south pole, the date line west", {{-540000, -1080000}, "D&", "x"}},
        {"59.999 minutes: the next degree's edge", {{12 * 6000 + 5999, -(3 * 6000 + 5999)}, "/#", "edge"}},
        {"the longest comment", {{-1, 1}, "\\&", std::string(43, '~')}},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<StreamReport> report =
            reportOf(streamCarrying(positionSlowData({sentenceFrom(row.station)})));
        const SentenceFound found = report->sentence();
        ASSERT_NE(found.reading.report, nullptr) << row.name << ": " << found.reading.reason;
        // Compares the whole station, so position, symbol and comment must all come back unchanged
        // through encoding, slow data and decoding.
        EXPECT_EQ(found.reading.report->station, row.station) << row.name;
    }
}

TEST(StreamReport, CountsTheFramesLostBetweenTwoByTheirNumbers)
{
    struct Case {
        std::string name;
        uint8_t previous;
        uint8_t next;
        size_t missing;
    };
    // Counted round the 21 numbers of a superframe: from 3 to 2 the numbers 4 to 20, 0 and 1 are
    // missing, 17 + 2 = 19. That is the most that can be told, because a whole superframe lost
    // looks like the same number again, which counts as a repeat and gives 0.
    const std::vector<Case> cases = {
        {"the next", 4, 5, 0},
        {"the next after 20", 20, 0, 0},
        {"one lost", 4, 6, 1},
        {"one lost across the superframe", 20, 1, 1},
        {"a superframe but one lost", 3, 2, 19},
        {"the same number again", 7, 7, 0},
        {"a number beyond 20", 4, 25, 0},
        {"after a number beyond 20", 25, 3, 0},
    };
    for (const Case& row : cases)
        EXPECT_EQ(missingFramesBefore(row.previous, row.next), row.missing) << row.name;
}

TEST(StreamReport, DecodesEveryFrameAndSaysHowManySlotsWereLostBeforeIt)
{
    StreamReport report(STREAM);
    EXPECT_EQ(report.lastVoice(), nullptr);
    struct Step {
        uint8_t sequence;
        size_t missingBefore;
    };
    // The end frame is not a frame of voice.
    const std::vector<Step> steps = {{0, 0}, {1, 0}, {4, 2}, {4, 0}, {3, 19}, {0x45, 0}};
    size_t missing = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Bytes packet = framePacket(steps[i].sequence);
        ASSERT_TRUE(report.add(packet.data(), packet.size(), 0));
        missing += steps[i].missingBefore;
        // Five steps are voice and the sixth is the end frame, so the count stops at 5.
        const size_t frames = std::min<size_t>(i + 1, 5);
        EXPECT_EQ(report.facts().voiceFrames, frames) << i;
        EXPECT_EQ(report.facts().missingFrames, missing) << i;
        ASSERT_NE(report.lastVoice(), nullptr) << i;
        // Not checked after the end frame, which brings no voice of its own; the last voice is
        // still there to read.
        if (i < 5) {
            EXPECT_EQ(report.missingBeforeLast(), steps[i].missingBefore) << i;
        }
        // The packets' voice bytes are not chosen for their bit errors, so just the bound is
        // checked: no more frames can fail than were decoded.
        EXPECT_LE(report.facts().uncorrectableFrames, frames) << i;
    }
    EXPECT_TRUE(report.facts().ended);
}

// A recording's end pattern inside it (played, since daplow clears its flag) is
// no voice: the slots lost before it are owed to the next frame of voice.
TEST(StreamReport, OwesTheSlotsLostBeforeAFrameThatIsNoVoiceToTheNextVoice)
{
    StreamReport report(STREAM);
    struct Step {
        uint8_t sequence;
        bool voice;
        size_t missingBefore; // of the last voice, after this frame
    };
    // From 0 to 3 two slots are lost and from 3 to 6 two more. Neither 3 nor 6 is voice, so the
    // debt grows to 4 and is still 4 when 7 is decoded. Frame 8 follows with nothing owed, which
    // shows that the debt was paid once.
    const std::vector<Step> steps = {{0, true, 0}, {3, false, 2}, {6, false, 4}, {7, true, 4}, {8, true, 0}};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Bytes packet = framePacket(steps[i].sequence);
        const std::unique_ptr<VoiceFrame> frame = readVoicePacket(packet.data(), packet.size());
        ASSERT_NE(frame, nullptr) << i;
        // Calls addFrame because add has no way to say that a frame is no voice. The packet is
        // read first, as add's caller would not have to do.
        report.addFrame(*frame, 0, steps[i].voice);
        EXPECT_EQ(report.missingBeforeLast(), steps[i].missingBefore) << i;
    }
    EXPECT_EQ(report.facts().frames, 5u);
    EXPECT_EQ(report.facts().voiceFrames, 3u);
    // Each lost slot is counted once, 2 + 2, although the 4 were owed over several frames. The
    // frames that were no voice are received frames, not lost ones.
    EXPECT_EQ(report.facts().missingFrames, 4u);
}

} // namespace

} // namespace dstar
