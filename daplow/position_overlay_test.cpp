/*
 * Feeds overlays recorded frames made from sequence bytes, then checks the frames' bytes and the
 * overlay's own account of what was sent. The expected slow data is worked out beside the overlay:
 * blank text, the sentence from an encoder of the test's own, filler, or the recorded bytes. Each
 * row of a table gets a new overlay, since the count of superframes runs on from the first frame.
 * A row's frames go in order, because the start of a superframe is told from the number before.
 */
#include "daplow/position_overlay.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "link/voice_frame.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/gps_encoder.h"
#include "slow_data/slow_data_encoder.h"
#include "slow_data/slow_data_layout.h"
#include "testing/bytes.h"
#include "testing/expected_dprs.h"
#include "testing/recorded_frame.h"

namespace dstar {

namespace {

// What frames 1 to 20 of a superframe carry: blank text, or GPS superframe n.
constexpr int BLANK = -1;

struct Row {
    const char* name;
    bool started;
    std::string comment;                         // makes the sentence two superframes long (empty) or three
    // The second value counts the sentence's superframes from 0. For number 21 it is not looked
    // at, as that frame stays as recorded.
    std::vector<std::pair<uint8_t, int>> frames; // sequence byte, what it carries
};

// The turn is the superframe count modulo one more than the sentence's length. With three
// superframes the cycle is four, so superframes 0 and 4 are text. In the second row the cycle is
// three: the four 1s begin superframes 0 to 3, number 2 goes on with superframe 3, 0x15 (21) is
// passed over without ending it, and the last 1, not above 2, begins superframe 4, which carries
// GPS superframe 0.
TEST(PositionOverlay, TakesTurnsOfTextAndTheSentenceBySuperframesOfTheFramesOwnNumbers)
{
    const std::string longComment(43, 'c');
    std::vector<std::pair<uint8_t, int>> threeTurns;
    for (int superframe = 0; superframe < 5; ++superframe)
        for (uint8_t n = 0; n < 21; ++n)
            threeTurns.push_back({n, superframe == 0 || superframe == 4 ? BLANK : superframe - 1});
    const Row rows[] = {
        {"a sentence of three superframes", true, longComment, threeTurns},
        {"a number not above the one before begins a superframe, an equal one too",
         true,
         "",
         {{1, BLANK}, {1, 0}, {1, 1}, {1, BLANK}, {2, BLANK}, {0x15, BLANK}, {1, 0}}},
        {"before the sentence is built, every superframe is one of text",
         false,
         "",
         {{1, BLANK}, {20, BLANK}, {1, BLANK}, {20, BLANK}, {1, BLANK}}},
    };
    for (const Row& row : rows) {
        StationPosition station;
        station.position = Position{309044, -767};
        station.comment = row.comment;
        PositionOverlay overlay(station, nullptr);
        const std::array<uint8_t, CALLSIGN_LENGTH> myCall = myCallField("DL1ABC B");
        const GpsEncoder sentence(buildDprsSentence(station, myCall, 45296));
        if (row.started)
            overlay.start(myCall, 45296);
        SlowDataEncoder blank;
        blank.setText("");
        for (size_t i = 0; i < row.frames.size(); ++i) {
            const uint8_t sequence = row.frames[i].first;
            const unsigned number = sequence & FRAME_NUMBER_MASK;
            // Starts as the slow data that makeRecorded gives a frame, so frames 0 and 21 are
            // expected back unchanged.
            uint8_t expected[SLOW_DATA_LENGTH] = {0x0A, 0x0B, 0x0C};
            if (number >= 1 && number <= 20) {
                if (row.frames[i].second == BLANK)
                    blank.slowDataOfFrame(number, expected);
                else
                    sentence.slowDataOfFrame(size_t(row.frames[i].second), number, expected);
            }
            VoiceFrame frame;
            makeRecorded(frame, sequence);
            overlay.layOver(frame);
            const std::string name = std::string(row.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(voiceHexOf(frame), RECORDED_VOICE) << name;
            EXPECT_EQ(slowDataHexOf(frame), hexText(Bytes(expected, expected + SLOW_DATA_LENGTH))) << name;
        }
    }
    // The first row's cycle hangs on the length of longComment: a sentence of two superframes
    // would bring text back at superframe 3, and the row would fail for a reason that has nothing
    // to do with the turns.
    EXPECT_EQ(
        GpsEncoder(buildDprsSentence({Position{309044, -767}, "D&", longComment}, myCallField("DL1ABC B"), 0))
            .superframeCount(),
        3u)
        << "the first row's sentence must take three superframes";
}

// A run from 0 to 9 and one from 11 to 20 are one superframe without frame 10, as 11 is above 9.
// In the row with seven runs, superframes 1 and 2 are a broken turn, 3 is text, and 4 and 5 make a
// whole turn, because the bits are cleared when a turn begins. Frame 0 is not asked for, so
// numbers 1 to 20 alone will do.
TEST(PositionOverlay, TellsWhetherOneTurnOfTheSentenceWentOutWhole)
{
    struct Row {
        const char* name;
        std::vector<std::pair<uint8_t, size_t>> runs; // first number, count
        bool sent;
    };
    // London from DL1ABC B: a sentence of two superframes.
    const Row rows[] = {
        {"one superframe of text", {{0, 21}}, false},
        {"text and the sentence", {{0, 21}, {0, 21}, {0, 21}}, true},
        {"the sentence's last frame missing", {{0, 21}, {0, 21}, {0, 20}}, false},
        {"frame 10 of the sentence missing", {{0, 21}, {0, 10}, {11, 10}, {0, 21}}, false},
        {"frame 10 missing in the first turn only",
         {{0, 21}, {0, 10}, {11, 10}, {0, 21}, {0, 21}, {0, 21}, {0, 21}},
         true},
        {"no sync frames: numbers 1 to 20 alone", {{1, 20}, {1, 20}, {1, 20}}, true},
    };
    for (const Row& row : rows) {
        PositionOverlay overlay(StationPosition{Position{309044, -767}, "D&", ""}, nullptr);
        EXPECT_FALSE(overlay.started()) << row.name;
        overlay.start(myCallField("DL1ABC B"), 45296);
        // One superframe of text and two of the sentence: 3 * 21 = 63.
        EXPECT_EQ(overlay.framesNeeded(), 63u) << row.name;
        size_t frames = 0;
        for (const auto& run : row.runs)
            for (size_t i = 0; i < run.second; ++i, ++frames) {
                VoiceFrame frame;
                makeRecorded(frame, uint8_t(run.first + i));
                overlay.layOver(frame);
            }
        EXPECT_EQ(overlay.sentenceSent(), row.sent) << row.name;
        EXPECT_EQ(overlay.framesLaidOver(), frames) << row.name;
    }
}

// The slow data of frame n (1 to 20) of a recorded superframe, as sent: the
// blocks of kinds, one a block (two frames), with five data bytes each.
std::string recordedSlowData(const std::vector<uint8_t>& kinds, unsigned n)
{
    // Frames 1 and 2 give index 0, frames 19 and 20 index 9, so kinds needs ten entries and n must
    // not be 0.
    const uint8_t kind = kinds[(n - 1) / 2];
    uint8_t three[SLOW_DATA_LENGTH] = {'a', 'b', 'c'};
    if (n % 2 == 1)
        three[0] = kind;
    scrambleSlowData(three);
    return hexText(Bytes(three, three + SLOW_DATA_LENGTH));
}

TEST(PositionOverlay, DropsTheRecordedGpsBlocksOfTheTextSuperframesItKeeps)
{
    // Text in blocks 1 to 4, then GPS blocks, a header block, GPS again and filler.
    const std::vector<uint8_t> kinds = {0x40, 0x41, 0x42, 0x43, 0x35, 0x33, 0x50, 0x35, 0x66, 0x31};
    const std::vector<bool> dropped = {false, false, false, false, true, true, false, true, false, true};
    uint8_t filler[SLOW_DATA_LENGTH] = {SLOW_DATA_FILLER, SLOW_DATA_FILLER, SLOW_DATA_FILLER};
    scrambleSlowData(filler);
    const std::string fillerHex = hexText(Bytes(filler, filler + SLOW_DATA_LENGTH));
    struct Row {
        const char* name;
        std::vector<unsigned> numbers; // of the recorded frames of one superframe
        // Frame 14 shows the rule: its header block is kept when whole, but with 13 missing the
        // last first half was 11, and 11 + 1 is not 14, so it is dropped. Frame 10 would go either
        // way, being half of a GPS block.
        std::vector<unsigned> orphans; // second halves whose first half did not come
    };
    const Row rows[] = {
        {"a whole superframe",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {}},
        {"frames 9 and 13 missing: their second halves are dropped too",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20},
         {10, 14}},
    };
    for (const Row& row : rows) {
        // With no text overlay and a frame 1 that begins a text block, superframe 0 takes the path
        // that keeps recorded slow data.
        PositionOverlay overlay(StationPosition{Position{309044, -767}, "D&", ""}, nullptr);
        overlay.start(myCallField("DL1ABC B"), 45296);
        for (const unsigned number : row.numbers) {
            VoiceFrame frame;
            makeRecorded(frame, uint8_t(number));
            const std::string recorded =
                number == 0 ? std::string("55 2D 16") : recordedSlowData(kinds, number);
            if (number != 0)
                for (size_t i = 0; i < SLOW_DATA_LENGTH; ++i)
                    frame.payload[VOICE_LENGTH + i] =
                        uint8_t(std::stoul(recorded.substr(i * 3, 2), nullptr, 16));
            else
                std::copy(SLOW_DATA_SYNC.begin(), SLOW_DATA_SYNC.end(), frame.payload.begin() + VOICE_LENGTH);
            overlay.layOver(frame);
            const bool orphan =
                std::find(row.orphans.begin(), row.orphans.end(), number) != row.orphans.end();
            const bool gone = number != 0 && (dropped[(number - 1) / 2] || orphan);
            EXPECT_EQ(slowDataHexOf(frame), gone ? fillerHex : recorded)
                << row.name << ", frame " << number << (gone ? ": dropped" : ": kept");
            EXPECT_EQ(voiceHexOf(frame), RECORDED_VOICE) << row.name << ", frame " << number;
        }
    }
}

} // namespace

} // namespace dstar
