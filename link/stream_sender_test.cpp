/*
 * Runs StreamSender against a local receiver and checks both what it sends and when it asks for
 * frames. The sources, sourceHeader and sourceFrame, fill in fields that the sender must replace
 * as well as fields it must pass on. run blocks until the stream has ended, so most tests read the
 * queued datagrams afterwards; lambdas given as frame source or pass watcher note what happens
 * meanwhile. The timing tests rest on lower bounds or on counted passes, so a slow machine does
 * not make them fail.
 */
#include "link/stream_sender.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/packet_layout.h"
#include "link/stream_header.h"
#include "testing/bytes.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"

namespace dstar {

namespace {

constexpr char REPEATER[] = "N0CALL B";
constexpr int WAIT_MS = 3000;

uint16_t streamIdOf(const Bytes& packet)
{
    return static_cast<uint16_t>(packet.at(STREAM_ID_OFFSET) | packet.at(STREAM_ID_OFFSET + 1) << 8);
}

// Checks no bounds: the caller must first know that the packet reaches offset + length.
std::string fieldOf(const Bytes& packet, size_t offset, size_t length)
{
    return std::string(packet.begin() + offset, packet.begin() + offset + length);
}

// Takes everything from VOICE_OFFSET to the end, so the packet's size has to be checked before the
// payload is compared.
Bytes payloadOf(const Bytes& packet)
{
    return Bytes(packet.begin() + VOICE_OFFSET, packet.end());
}

// A header from MY_CALL, as a program's source gives it: the sender addresses it.
std::unique_ptr<StreamHeader> sourceHeader()
{
    std::unique_ptr<StreamHeader> header(new StreamHeader);
    fillCallsignField(header->myCall, "M0MY   A");
    // Repeater fields that must not reach the wire: routeToRepeater overwrites both.
    fillCallsignField(header->rpt1Call, "WRONG  1");
    fillCallsignField(header->rpt2Call, "WRONG  2");
    header->streamId = 0x1234;
    return header;
}

// Frame i of a source: the given sequence byte, odd band bytes and a payload of
// its own, with a stream identifier and destination that the sender replaces.
std::unique_ptr<VoiceFrame> sourceFrame(size_t i, uint8_t sequence)
{
    std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
    frame->sequence = sequence;
    frame->band1 = 0x11;
    frame->band2 = 0x22;
    frame->band3 = 0x33;
    // Byte k of frame i is i * 16 + k, so frame 2 starts with 0x20. The value wraps at 256, which
    // keeps frames 0 to 15 distinct and makes frame 16 equal to frame 0.
    for (size_t k = 0; k < PAYLOAD_LENGTH; ++k)
        frame->payload[k] = static_cast<uint8_t>(i * 16 + k);
    frame->streamId = 0x1234;
    frame->destAddress = ADDRESS_NONE;
    frame->destPort = 1;
    return frame;
}

// Each row is one whole stream, read back packet by packet: two headers, the frames as the source
// gave them, and the end frame that the sender makes itself.
TEST(StreamSender, SendsTheHeaderTwiceEveryFrameAndAnEndFrameNumberedAfterTheLast)
{
    struct Row {
        std::string name;
        std::vector<uint8_t> sequences; // of the frames the source has
        unsigned long frameLimit;
        size_t framesSent;
        uint8_t endSequence;
        // One more than framesSent when the source runs dry, because the null answer is a call
        // too; equal to it when the limit ends the stream, because run then returns without asking
        // again.
        size_t framesAskedFor; // calls of the frame source, a null answer included
    };
    const std::vector<uint8_t> superframe = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // The end sequence is 0x40 plus the number after the last frame's, back to 0 past 20: 4 gives
    // 0x45, 20 gives 0x40, and the out-of-range 0x1F (31) gives 0x40 too. With no frame sent the
    // last number is still 0, hence 0x41. Of 0xA3 just the low bits count as the number, 3, which
    // gives 0x44.
    const Row rows[] = {
        {"a superframe, ended by the limit with frame 20", superframe, SUPERFRAME_LENGTH, 21, 0x40, 21},
        {"frames until the source has none", {0, 1, 2, 3, 4}, StreamSender::NO_FRAME_LIMIT, 5, 0x45, 6},
        {"a limit below what the source has", {7, 8, 9, 10}, 2, 2, 0x49, 2},
        {"no frame at all", {}, StreamSender::NO_FRAME_LIMIT, 0, 0x41, 1},
        {"a last frame numbered 20 after the end of a superframe",
         {19, 20},
         StreamSender::NO_FRAME_LIMIT,
         2,
         0x40,
         3},
        {"a last frame numbered beyond a superframe", {0x1F}, StreamSender::NO_FRAME_LIMIT, 1, 0x40, 2},
        {"the bits beside the number go as the source gave them",
         {0xA3},
         StreamSender::NO_FRAME_LIMIT,
         1,
         0x44,
         2},
    };
    for (const Row& row : rows) {
        // A new receiver and sender for each row: run is called once per sender, and no datagram
        // of an earlier row can be mistaken for this one's.
        GatewayReceiver receiver(0);
        ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
        LogCapture log;
        size_t asked = 0;
        StreamSender sender(REPEATER, receiver.port());
        const bool sent = sender.run(
            sourceHeader,
            [&]() -> std::unique_ptr<VoiceFrame> {
                // Counts the call before deciding, so the null answer is included.
                const size_t i = asked++;
                return i < row.sequences.size() ? sourceFrame(i, row.sequences[i]) : nullptr;
            },
            row.frameLimit);
        EXPECT_TRUE(sent) << row.name;
        EXPECT_EQ(log.text(), "") << row.name;
        EXPECT_EQ(asked, row.framesAskedFor) << row.name;

        // Two headers, the frames and the end frame: the first row expects 2 + 21 + 1 = 24
        // datagrams.
        const std::vector<Datagram> stream = receiver.receive(HEADER_COPIES + row.framesSent + 1, WAIT_MS);
        ASSERT_EQ(stream.size(), HEADER_COPIES + row.framesSent + 1) << row.name;
        EXPECT_EQ(receiver.takeQueued().size(), 0u) << row.name << ": sent after the end frame";

        const Bytes& header = stream[0].bytes;
        ASSERT_EQ(header.size(), HEADER_PACKET_LENGTH) << row.name;
        EXPECT_EQ(hexText(stream[1].bytes), hexText(header)) << row.name << ": the second copy";
        EXPECT_EQ(fieldOf(header, RPT2_OFFSET, CALLSIGN_LENGTH), "N0CALL B") << row.name;
        EXPECT_EQ(fieldOf(header, RPT1_OFFSET, CALLSIGN_LENGTH), "N0CALL G") << row.name;
        EXPECT_EQ(fieldOf(header, MY_OFFSET, CALLSIGN_LENGTH), "M0MY   A") << row.name;
        // The identifier is drawn at random, so it is taken from the first header and then
        // required of each later packet.
        const uint16_t id = streamIdOf(header);
        EXPECT_NE(id, 0) << row.name;

        for (size_t n = 0; n < row.framesSent; ++n) {
            const Bytes& packet = stream[HEADER_COPIES + n].bytes;
            ASSERT_EQ(packet.size(), VOICE_PACKET_LENGTH) << row.name << ": frame " << n;
            EXPECT_EQ(streamIdOf(packet), id) << row.name << ": frame " << n;
            // Compares the whole byte: 0xA3 must arrive as 0xA3, although the end frame is
            // numbered from its low bits alone.
            EXPECT_EQ(packet[SEQUENCE_OFFSET], row.sequences[n]) << row.name << ": frame " << n;
            EXPECT_EQ(hexText(Bytes(packet.begin() + BAND_OFFSET, packet.begin() + BAND_OFFSET + 3)),
                      "11 22 33")
                << row.name << ": frame " << n;
            // The sender has consumed the original frame; sourceFrame builds an equal one from the
            // same arguments.
            const std::unique_ptr<VoiceFrame> given = sourceFrame(n, row.sequences[n]);
            EXPECT_EQ(hexText(payloadOf(packet)),
                      hexText(Bytes(given->payload.begin(), given->payload.end())))
                << row.name << ": frame " << n;
        }
        const Bytes& end = stream.back().bytes;
        ASSERT_EQ(end.size(), VOICE_PACKET_LENGTH) << row.name;
        EXPECT_EQ(streamIdOf(end), id) << row.name << ": end frame";
        EXPECT_EQ(end[SEQUENCE_OFFSET], row.endSequence) << row.name << ": end frame";
        // The end frame does not take over the source's 11 22 33: it starts as a fresh VoiceFrame
        // and carries these band bytes instead.
        EXPECT_EQ(hexText(Bytes(end.begin() + BAND_OFFSET, end.begin() + BAND_OFFSET + 3)), "00 02 01")
            << row.name << ": end frame";
        EXPECT_EQ(hexText(payloadOf(end)), hexText(Bytes(END_PATTERN.begin(), END_PATTERN.end())))
            << row.name << ": end frame";
    }
}

// A null header makes run close its socket and return before sendHeader and the frame loop, so
// neither a datagram nor a request for a frame may be seen.
TEST(StreamSender, ARefusedHeaderSendsNothingAndAsksForNoFrame)
{
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    size_t asked = 0;
    StreamSender sender(REPEATER, receiver.port());
    EXPECT_FALSE(sender.run([] { return std::unique_ptr<StreamHeader>(); },
                            [&] {
                                ++asked;
                                return sourceFrame(0, 0);
                            }));
    EXPECT_EQ(asked, 0u);
    Datagram datagram;
    EXPECT_FALSE(receiver.receive(datagram, 100)) << "something was sent";
}

TEST(StreamSender, AsksForNoFrameBeforeItsSlotIsDue)
{
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    using Clock = std::chrono::steady_clock;
    constexpr size_t FRAMES = 5;
    // Taken before run, hence earlier than the start of the sender's clock. Measured from here
    // each slot seems later, never earlier, so the lower bounds below hold however slowly the test
    // runs.
    const Clock::time_point before = Clock::now();
    std::vector<Clock::time_point> askedAt;
    StreamSender sender(REPEATER, receiver.port());
    EXPECT_TRUE(sender.run(sourceHeader, [&]() -> std::unique_ptr<VoiceFrame> {
        askedAt.push_back(Clock::now());
        // The time is already noted, so the size counts this call: sizes 1 to 5 give frames 0 to
        // 4, and the sixth call ends the stream.
        return askedAt.size() <= FRAMES ? sourceFrame(askedAt.size() - 1, 0) : nullptr;
    }));
    ASSERT_EQ(askedAt.size(), FRAMES + 1);
    // Slot n is due 20 * (n + 1) ms after the stream started, which is after before;
    // the null answer is asked for in the slot after the last frame.
    for (size_t n = 0; n <= FRAMES; ++n)
        EXPECT_GE(askedAt[n] - before, std::chrono::milliseconds(FRAME_PERIOD_MS * long(n + 1)))
            << "slot " << n;
    EXPECT_EQ(receiver.receive(HEADER_COPIES + FRAMES + 1, WAIT_MS).size(), HEADER_COPIES + FRAMES + 1);
}

// Reads the socket from inside the first pass. The watcher is called just before the sender sleeps
// and holds it up until the read returns, so a header copy sent after a sleep could not be among
// the datagrams read.
TEST(StreamSender, SendsBothHeaderCopiesBeforeItFirstSleeps)
{
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    StreamSender sender(REPEATER, receiver.port());
    std::vector<Datagram> beforeTheFirstSleep;
    sender.watchPasses([&](unsigned long) {
        // Keeps what the first pass delivered; later passes leave it alone once something has
        // arrived.
        if (beforeTheFirstSleep.empty())
            beforeTheFirstSleep = receiver.receive(HEADER_COPIES, WAIT_MS);
    });
    size_t asked = 0;
    EXPECT_TRUE(sender.run(sourceHeader, [&]() -> std::unique_ptr<VoiceFrame> {
        const size_t n = asked++;
        return n < 2 ? sourceFrame(n, uint8_t(n)) : nullptr;
    }));
    ASSERT_EQ(beforeTheFirstSleep.size(), HEADER_COPIES) << "a header copy was sent after a sleep";
    EXPECT_EQ(beforeTheFirstSleep[0].bytes.size(), HEADER_PACKET_LENGTH);
    EXPECT_EQ(hexText(beforeTheFirstSleep[1].bytes), hexText(beforeTheFirstSleep[0].bytes));
}

// Checks that the sender catches up after a stall. The stalled pass goes on with the due count it
// read before the stall; the pass after it reads the clock again and must send the whole backlog
// without sleeping in between.
TEST(StreamSender, SendsEverySlotThatFellDueInAStallInTheNextPass)
{
    // The source stalls 205 ms when asked for frame 2, as a program stopped by
    // the system would. Each frame is noted with the pass it was asked for in
    // (the passes that had ended before), counted by the sender's own passes.
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    using Clock = std::chrono::steady_clock;
    constexpr size_t FRAMES = 16;
    constexpr size_t STALLED = 2;
    StreamSender sender(REPEATER, receiver.port());
    unsigned long passesEnded = 0;
    // Called at the end of a pass that goes on to sleep, so during a pass the counter holds the
    // number of passes before it.
    sender.watchPasses([&](unsigned long) { ++passesEnded; });
    std::vector<unsigned long> passOf;
    Clock::time_point firstAsked;
    Clock::time_point stallEnded;
    EXPECT_TRUE(sender.run(sourceHeader, [&]() -> std::unique_ptr<VoiceFrame> {
        const size_t n = passOf.size();
        if (n == 0)
            firstAsked = Clock::now();
        // Noted before the stall, so frame 2 is booked to the pass that asked for it.
        passOf.push_back(passesEnded);
        if (n == STALLED) {
            // Ten slots of 20 ms and 5 ms more, so at least ten slots fall due during the stall.
            std::this_thread::sleep_for(std::chrono::milliseconds(205));
            stallEnded = Clock::now();
        }
        return n < FRAMES ? sourceFrame(n, uint8_t(n)) : nullptr;
    }));
    ASSERT_EQ(passOf.size(), FRAMES + 1);
    // The stream began before frame 0 was asked for, so every slot up to this
    // one had fallen due when the stall ended, however late the sender ran.
    const size_t dueAtTheStallsEnd =
        size_t((stallEnded - firstAsked) / std::chrono::milliseconds(FRAME_PERIOD_MS));
    // 205 / 20 rounds down to 10. With fewer slots the loop below would compare too few frames to
    // show that the sender caught up; with 10 it looks at frames 3 to 9.
    ASSERT_GE(dueAtTheStallsEnd, 10u);
    // The pass of the stall ends with the frames it had found due; the next one
    // reads the clock after the stall and sends every slot due by then.
    for (size_t n = STALLED + 1; n < dueAtTheStallsEnd; ++n)
        EXPECT_LE(passOf[n], passOf[STALLED] + 1)
            << "frame " << n << ", due before the stall ended, was sent " << passOf[n] - passOf[STALLED]
            << " passes after the stalled one";
    // Catching up may neither drop nor repeat a frame: 2 + 16 + 1 = 19 datagrams.
    EXPECT_EQ(receiver.receive(HEADER_COPIES + FRAMES + 1, WAIT_MS).size(), HEADER_COPIES + FRAMES + 1);
}

} // namespace

} // namespace dstar
