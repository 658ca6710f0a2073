#include "daplow/position_overlay.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "link/voice_frame.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/gps_encoder.h"
#include "slow_data/slow_data_encoder.h"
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
    std::vector<std::pair<uint8_t, int>> frames; // sequence byte, what it carries
};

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
    EXPECT_EQ(
        GpsEncoder(buildDprsSentence({Position{309044, -767}, "D&", longComment}, myCallField("DL1ABC B"), 0))
            .superframeCount(),
        3u)
        << "the first row's sentence must take three superframes";
}

} // namespace

} // namespace dstar
