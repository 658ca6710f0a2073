// Both built programs at once against one stand-in gateway bound to 127.0.0.1
// port 40000, as on a gateway host where announcements of both kinds are timed
// alike.

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/program_test.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"

namespace {

constexpr size_t TEXT_DATAGRAMS = 2 + 21 + 1; // the end frame leaves with frame 20
constexpr size_t TEXT_SLOTS = 21;
constexpr size_t RECORDED_FRAMES = 30;
// 33 datagrams against the 24 of a text stream; the test tells the two kinds apart by this
// difference, so the counts must stay unequal.
constexpr size_t REPLAY_DATAGRAMS = 2 + RECORDED_FRAMES + 1;
constexpr size_t REPLAY_SLOTS = RECORDED_FRAMES + 1; // the end frame has a slot of its own

using BothProgramsTest = GatewayTest;

TEST_F(BothProgramsTest, SendersOfBothRunningAtOnceEachKeepAnIntactStreamOfTheirOwn)
{
    ScratchFolder folder;
    const std::vector<std::string> text = {"N0CALL_B", "-text", "HELLO"};
    const std::vector<std::string> replay = {
        "N0CALL_C",
        folder.write("recording", RecordingBuilder().header().frames(0, RECORDED_FRAMES).bytes())};

    // Each alone first: what every stream sent together must match.
    EXPECT_EQ(runProgram(SKERRIN_PATH, optionsOf(text)).exitStatus, 0);
    // Received before the other program runs, so that each reference holds the datagrams of one
    // program alone.
    const std::vector<Datagram> textAlone = receiver->receive(TEXT_DATAGRAMS, WAIT_MS);
    EXPECT_EQ(runProgram(DAPLOW_PATH, optionsOf(replay)).exitStatus, 0);
    const std::vector<Datagram> replayAlone = receiver->receive(REPLAY_DATAGRAMS, WAIT_MS);
    // Asserted, not expected: the comparisons further down mean nothing against an incomplete
    // reference.
    ASSERT_EQ(textAlone.size(), TEXT_DATAGRAMS);
    ASSERT_EQ(replayAlone.size(), REPLAY_DATAGRAMS);

    constexpr size_t EACH = 3;
    // All six are created, the two kinds in turn, before the first wait, so that their streams
    // overlap; waiting inside the loop would run them one after another.
    std::vector<std::unique_ptr<ProgramRun>> programs;
    for (size_t i = 0; i < EACH; ++i) {
        programs.push_back(std::make_unique<ProgramRun>(SKERRIN_PATH, optionsOf(text)));
        programs.push_back(std::make_unique<ProgramRun>(DAPLOW_PATH, optionsOf(replay)));
    }
    for (const std::unique_ptr<ProgramRun>& program : programs)
        EXPECT_EQ(program->wait(), 0) << program->standardError();

    // Asks for 3 * (24 + 33) = 171 datagrams and groups them by the port they came from, which
    // separates streams that arrived interleaved.
    const auto streams =
        streamsBySender(receiver->receive(EACH * (TEXT_DATAGRAMS + REPLAY_DATAGRAMS), WAIT_MS));
    ASSERT_EQ(streams.size(), 2 * EACH);
    std::set<uint16_t> ids;
    size_t texts = 0;
    for (const auto& entry : streams) {
        const std::vector<Datagram>& stream = entry.second;
        // A stream of any other length is taken for a replay, so a text stream that lost a
        // datagram fails the comparison with replayAlone and the count of texts.
        const bool isText = stream.size() == TEXT_DATAGRAMS;
        const std::string name =
            (isText ? "text stream from port " : "replay from port ") + std::to_string(entry.first);
        texts += isText ? 1 : 0;
        expectSameStreamAs(stream, isText ? textAlone : replayAlone, name);
        expectNoSlotEarly(stream, isText ? TEXT_SLOTS : REPLAY_SLOTS, name);
        ids.insert(streamIdOf(stream[0].bytes));
    }
    EXPECT_EQ(texts, EACH);
    // A set keeps equal identifiers once, so two streams sharing one would leave fewer than six.
    EXPECT_EQ(ids.size(), 2 * EACH) << "streams sent together shared a stream identifier";
}

} // namespace
