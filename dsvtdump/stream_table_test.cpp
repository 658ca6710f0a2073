/*
 * Drives a StreamTable with datagrams from two senders and checks when streams end, in what order
 * they are handed out, and which files their captures and voice go to. A Feeder holds the table
 * and gathers what it ends, so a test sends packets and then reads the finished streams. Streams
 * end by an end frame, by silence, by the limit or by finishAll, while discardAll drops them
 * without a report. Writers are made before the Feeder, since they must outlive the table. Some
 * keep their files in memory; the tests of failed writes use a scratch folder.
 */
#include "dsvtdump/stream_table.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/frame_clock.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"
#include "testing/test_streams.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

const DatagramSender ONE = {0x7F000001, 41000};
const DatagramSender OTHER = {0x7F000001, 41001};

// Feeds a table and keeps what it ends.
struct Feeder {
    // Without arguments the table has its normal limit and writes no files.
    explicit Feeder(CaptureWriter* writer = nullptr, size_t limit = StreamTable::MAX_OPEN_STREAMS,
                    VoiceWriter* voice = nullptr)
        : table(writer, limit, voice)
    {
    }
    // Uses one time both as the arrival and as the moment the table heard it, so silence and
    // lateness run on the same clock here. The check is fatal but leaves just this function: the
    // test goes on after it, marked as failed.
    void send(const Bytes& packet, const DatagramSender& sender, int64_t atNs, uint32_t drops = 0)
    {
        std::string error;
        ASSERT_TRUE(table.add(packet.data(), packet.size(), sender, atNs, atNs, drops, finished, error))
            << error;
    }
    // Sends a whole stream at its own arrival times, moved by offsetNs, with a kernel drop count
    // of 0.
    void send(const std::vector<Arrival>& arrivals, const DatagramSender& sender, int64_t offsetNs = 0)
    {
        for (const Arrival& arrival : arrivals)
            send(arrival.packet, sender, arrival.receivedNs + offsetNs);
    }
    StreamTable table;
    std::vector<FinishedStream> finished;
};

TEST(StreamTable, EndsAStreamAtItsEndFrameOrAfterASecondOfSilence)
{
    Feeder feeder;
    // The end frame alone must finish this stream, as neither endSilent nor finishAll has been
    // called yet.
    feeder.send(streamOf(numbersFrom(0, 20), true), ONE);
    ASSERT_EQ(feeder.finished.size(), 1u);
    EXPECT_EQ(feeder.finished[0].end, StreamEnd::END_FRAME);
    EXPECT_EQ(feeder.finished[0].source, "127.0.0.1:41000");
    EXPECT_EQ(feeder.finished[0].report->facts().frames, 21u);

    // The same sender and identifier as the stream that just ended. It has to begin a new stream,
    // with nothing kept of the first.
    const std::vector<Arrival> cut = streamOf({0, 1, 2}, false);
    feeder.send(cut, ONE);
    std::string error;
    const int64_t last = cut.back().receivedNs;
    // The limit itself is still within the allowed silence. A stream ends when more than
    // SILENCE_NS has gone by since its last packet, so one nanosecond later, below, it does.
    ASSERT_TRUE(feeder.table.endSilent(last + StreamTable::SILENCE_NS, feeder.finished, error));
    EXPECT_EQ(feeder.finished.size(), 1u) << "a second is not yet more than a second";
    ASSERT_TRUE(feeder.table.endSilent(last + StreamTable::SILENCE_NS + 1, feeder.finished, error));
    ASSERT_EQ(feeder.finished.size(), 2u);
    EXPECT_EQ(feeder.finished[1].end, StreamEnd::SILENCE);
    EXPECT_EQ(feeder.table.openStreams(), 0u);
}

TEST(StreamTable, TellsStreamsApartBySenderAndIdentifierAndEndsTheRestInTheOrderTheyBegan)
{
    Feeder feeder;
    feeder.send(headerPacket(0x0002), OTHER, 1000 * NS_PER_MS);
    feeder.send(headerPacket(0x0001), ONE, 1001 * NS_PER_MS);
    feeder.send(headerPacket(0x0001), OTHER, 1002 * NS_PER_MS);
    // A second copy of the first stream's header. It makes that stream the one heard last, so the
    // order of last packets is now different from the order of beginning, and finishAll must go by
    // the latter. The stream still comes out first, with two header copies.
    feeder.send(headerPacket(0x0002), OTHER, 1003 * NS_PER_MS); // heard last, began first
    EXPECT_EQ(feeder.table.openStreams(), 3u);
    std::string error;
    ASSERT_TRUE(feeder.table.finishAll(feeder.finished, error));
    ASSERT_EQ(feeder.finished.size(), 3u);
    // The identifier 0x0001 appears twice, from two senders, and stays two streams. The order is
    // that of the first three packets.
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {0x0002, "127.0.0.1:41001"}, {0x0001, "127.0.0.1:41000"}, {0x0001, "127.0.0.1:41001"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(feeder.finished[i].report->facts().streamId, expected[i].first) << i;
        EXPECT_EQ(feeder.finished[i].source, expected[i].second) << i;
        EXPECT_EQ(feeder.finished[i].end, StreamEnd::CLOSED) << i;
    }
    EXPECT_EQ(feeder.finished[0].report->facts().headerCopies, 2u);
}

TEST(StreamTable, WhenFullEndsTheStreamSilentLongestAndCountsIt)
{
    Feeder feeder(nullptr, 3);
    feeder.send(headerPacket(1), ONE, 1000 * NS_PER_MS);
    feeder.send(headerPacket(2), ONE, 1001 * NS_PER_MS);
    feeder.send(headerPacket(3), ONE, 1002 * NS_PER_MS);
    // Any packet of a stream makes it the one heard last, not just a header. The order from
    // longest silent is now 2, 3, 1, so the next new stream pushes out 2, although 1 is older.
    feeder.send(framePacket(0, nullptr, 1), ONE, 1003 * NS_PER_MS); // 1 is heard again: 2 is silent longest
    EXPECT_TRUE(feeder.finished.empty());
    feeder.send(headerPacket(4), ONE, 1004 * NS_PER_MS);
    ASSERT_EQ(feeder.finished.size(), 1u);
    EXPECT_EQ(feeder.finished[0].report->facts().streamId, 2);
    EXPECT_EQ(feeder.finished[0].end, StreamEnd::LIMIT);
    EXPECT_EQ(feeder.table.endedAtLimit(), 1u);
    EXPECT_EQ(feeder.table.openStreams(), 3u);

    // A flood of new identifiers keeps the table at its limit, and a stream heard
    // every 20 ms among them stays whole.
    const std::vector<Arrival> real = streamOf(numbersFrom(0, 20), true);
    Feeder flooded(nullptr, 64);
    // Identifiers count up from here and come from the other sender, so each flood packet begins a
    // stream and none can join the real one.
    uint16_t id = 0x8000;
    for (const Arrival& arrival : real) {
        flooded.send(arrival.packet, ONE, arrival.receivedNs);
        // Fifty is fewer than the 63 other places in a table of 64. Between two packets of the
        // real stream at most 50 others are heard after it, so it never becomes the one silent
        // longest. With 64 or more it would be pushed out.
        for (int i = 0; i < 50; ++i)
            flooded.send(headerPacket(id++), OTHER, arrival.receivedNs);
        EXPECT_LE(flooded.table.openStreams(), 64u);
    }
    size_t whole = 0;
    for (const FinishedStream& stream : flooded.finished) {
        if (stream.report->facts().streamId == STREAM) {
            EXPECT_EQ(stream.end, StreamEnd::END_FRAME);
            EXPECT_EQ(stream.report->facts().frames, 21u);
            // Counted because a stream cut in two would be handed out twice. One finished stream
            // with all 21 frames means it was never ended early and begun again.
            ++whole;
        }
    }
    EXPECT_EQ(whole, 1u);
    // Each flood packet begins one stream, and none of these ends by an end frame, so those no
    // longer open were ended at the limit. The real stream ended by its end frame and is not among
    // them. Its 24 packets bring 1200 flood streams, so with 64 still open the count is 1136.
    EXPECT_EQ(flooded.table.endedAtLimit(), 50 * real.size() - flooded.table.openStreams());
}

TEST(StreamTable, CountsTheKernelsDropsWhileAStreamWasOpenAndWhatIsNotALinkPacket)
{
    Feeder feeder;
    feeder.send(textBytes("junk"), ONE, 999 * NS_PER_MS, 4); // drops before the stream
    // The stream is charged from the count seen before its first packet, which was 4, and not from
    // this packet's 7, since the drops just before it may have been its own.
    feeder.send(headerPacket(1), ONE, 1000 * NS_PER_MS, 7);  // 3 more just before its first packet
    feeder.send(headerPacket(2), OTHER, 1001 * NS_PER_MS, 7);
    feeder.send(framePacket(0x40, nullptr, 2), OTHER, 1002 * NS_PER_MS, 7); // 2 ends without a drop
    // An empty datagram is a stray like the text above, but its drop count of 9 is still taken in.
    feeder.send(Bytes(), ONE, 1003 * NS_PER_MS, 9);
    feeder.send(framePacket(0x40, nullptr, 1), ONE, 1004 * NS_PER_MS, 9);
    ASSERT_EQ(feeder.finished.size(), 2u);
    EXPECT_EQ(feeder.finished[0].report->facts().streamId, 2);
    EXPECT_EQ(feeder.finished[0].kernelDrops, 0u);
    // From 4, before the stream's first packet, to 9 at its end. Stream 2 lived wholly while the
    // count stood at 7 and so has none.
    EXPECT_EQ(feeder.finished[1].kernelDrops, 5u);
    EXPECT_EQ(feeder.table.strays(), 2u);
    // All six datagrams are counted, the two strays included.
    EXPECT_EQ(feeder.table.datagrams(), 6u);
    EXPECT_EQ(feeder.table.kernelDrops(), 9u);

    // Datagrams queued before the socket's own count was read carry a lower one.
    feeder.table.noteKernelDrops(12);
    // Stamped with 10, below the 12 already known. The table must keep 12: if it went back, the
    // later rise would be charged to this stream as drops that came before it.
    feeder.send(headerPacket(3), ONE, 1005 * NS_PER_MS, 10);
    feeder.table.noteKernelDrops(11);
    EXPECT_EQ(feeder.table.kernelDrops(), 12u);
    std::string error;
    ASSERT_TRUE(feeder.table.finishAll(feeder.finished, error));
    ASSERT_EQ(feeder.finished.size(), 3u);
    // The stream began and ended with the count at 12. Neither the 10 on its packet nor the 11
    // noted later changes that, and the difference must not wrap round to a huge number.
    EXPECT_EQ(feeder.finished[2].kernelDrops, 0u);
}

TEST(StreamTable, CapturesEachStreamWithItsHeaderAndFramesAndNoOther)
{
    // The true keeps the files in memory, where files() shows them by name.
    CaptureWriter writer("capture.dvtool", true);
    Feeder feeder(&writer);
    const std::vector<Arrival> whole = streamOf(numbersFrom(0, 20), true);
    feeder.send(headerPacket(7), OTHER, 900 * NS_PER_MS); // a header alone: no file
    feeder.send(whole, ONE);
    // Its identifier again, frames without a header: a stream of its own, without a file.
    feeder.send(streamOf({0, 1}, true, headerPacket(9)), ONE, 0);
    std::string error;
    ASSERT_TRUE(feeder.table.finishAll(feeder.finished, error)) << error;
    // The whole stream and the headerless one are ended by their end frames, then finishAll ends 7
    // and 9. The whole one comes first and is the only one with a file. Its name has no number,
    // although stream 7 began before it: a header alone uses up no number.
    ASSERT_EQ(feeder.finished.size(), 4u);
    EXPECT_EQ(feeder.finished[0].captureFile, "capture.dvtool");
    for (size_t i = 1; i < feeder.finished.size(); ++i)
        EXPECT_EQ(feeder.finished[i].captureFile, "") << i;
    EXPECT_EQ(writer.files().size(), 1u);
    // The recording holds the header once, so the second copy, whole[1], is left out.
    std::vector<Bytes> kept = {whole[0].packet};
    // Starts after the two header copies and stops before the last packet, the end frame, which is
    // not expected as a frame of the recording.
    for (size_t i = 2; i + 1 < whole.size(); ++i)
        kept.push_back(whole[i].packet);
    ASSERT_EQ(writer.files().count("capture.dvtool"), 1u);
    EXPECT_TRUE(writer.files().at("capture.dvtool") == recordingOf(kept));
}

// What a capture of a stream of header and frames from 0 to last holds.
Bytes recordingOfStream(uint16_t id, uint8_t last)
{
    std::vector<Bytes> packets = {headerPacket(id)};
    // An unsigned counter, as a uint8_t could never pass a last of 255 and the loop would not
    // stop.
    for (unsigned n = 0; n <= last; ++n)
        packets.push_back(framePacket(uint8_t(n), nullptr, id));
    return recordingOf(packets);
}

void sendStream(Feeder& feeder, uint16_t id, uint8_t last, int64_t atNs)
{
    // Sends a header and the frames 0 to last, 20 ms apart, and no end frame, so the stream stays
    // open for the test to end or discard. The frame numbers do not wrap, so last should be at
    // most 20.
    feeder.send(headerPacket(id), ONE, atNs);
    for (unsigned n = 0; n <= last; ++n)
        feeder.send(framePacket(uint8_t(n), nullptr, id), ONE, atNs + 20 * NS_PER_MS * (n + 1));
}

TEST(StreamTable, NumbersCapturesInTheOrderTheStreamsBeganAndDiscardsTheOpenOnes)
{
    CaptureWriter writer("x.dvtool", true);
    Feeder feeder(&writer);
    sendStream(feeder, 1, 2, 0);                                      // began first, still open
    sendStream(feeder, 2, 1, 10 * NS_PER_MS);                         // began second
    feeder.send(framePacket(0x42, nullptr, 2), ONE, 100 * NS_PER_MS); // and ended first
    ASSERT_EQ(feeder.finished.size(), 1u);
    // The number is that of the stream's beginning, not of its end: this one ended first but began
    // second.
    EXPECT_EQ(feeder.finished[0].captureFile, "x-2.dvtool");
    EXPECT_TRUE(writer.files().at("x-2.dvtool") == recordingOfStream(2, 1));
    // Stream 1 has more than a chunk on "disk": it is removed with the rest.
    for (unsigned n = 3; n < 400; ++n)
        feeder.send(framePacket(uint8_t(n % 21), nullptr, 1), ONE, int64_t(n) * 20 * NS_PER_MS);
    // The stream is still open, so its file can be there only if data is written before the end.
    // That makes the removal below a real one.
    ASSERT_EQ(writer.files().count("x.dvtool"), 1u) << "written as it goes";
    std::string error;
    ASSERT_TRUE(feeder.table.discardAll(error)) << error;
    EXPECT_EQ(feeder.table.openStreams(), 0u);
    EXPECT_EQ(writer.files().count("x.dvtool"), 0u);
    // What is left is the finished stream's file, which discarding must not touch.
    EXPECT_EQ(writer.files().size(), 1u);
}

TEST(StreamTable, AfterAFailedWriteEndsTheOtherOpenCapturesWhole)
{
    const ScratchFolder folder;
    // The second stream's file cannot be written: its name is a folder's.
    ASSERT_TRUE(std::filesystem::create_directory(folder.path + "/x-2.dvtool"));
    CaptureWriter writer(folder.path + "/x.dvtool");
    Feeder feeder(&writer);
    // All three streams are short, and each send has to succeed, so the failure comes up in
    // finishAll, when the captures are ended.
    sendStream(feeder, 1, 2, 0);
    sendStream(feeder, 2, 2, 10 * NS_PER_MS);
    sendStream(feeder, 3, 4, 20 * NS_PER_MS);
    std::string error;
    EXPECT_FALSE(feeder.table.finishAll(feeder.finished, error));
    // Compares the first 24 characters, the length of the fixed part; what follows it is free to
    // vary.
    EXPECT_EQ(error.compare(0, 24, "unable to write the file"), 0) << error;
    // Every one is ended and handed out, with what became of its recording: no
    // report is lost to the failure.
    ASSERT_EQ(feeder.finished.size(), 3u);
    EXPECT_EQ(feeder.finished[0].captureFile, folder.path + "/x.dvtool");
    EXPECT_EQ(feeder.finished[0].captureFailure, "");
    EXPECT_EQ(feeder.finished[1].captureFile, "");
    // The failure is tied to the stream whose file it was; the streams before and after it have
    // none.
    EXPECT_EQ(feeder.finished[1].captureFailure, error);
    EXPECT_EQ(feeder.finished[1].report->facts().frames, 3u);
    EXPECT_EQ(feeder.finished[2].captureFile, folder.path + "/x-3.dvtool");
    EXPECT_EQ(feeder.finished[2].captureFailure, "");
    const std::string before = error;
    // Nothing is open any more, but the table remembers that a write failed. It gives false again
    // with the same text and adds nothing to the finished streams.
    EXPECT_FALSE(feeder.table.finishAll(feeder.finished, error));
    EXPECT_EQ(error, before) << "the failure stays the first one";
    EXPECT_EQ(feeder.finished.size(), 3u);
    EXPECT_EQ(feeder.table.openStreams(), 0u);
    EXPECT_TRUE(textBytes(readFile(folder.path + "/x.dvtool")) == recordingOfStream(1, 2));
    // Stream 3 is ended after the failure of stream 2, so a loop that stopped at the first error
    // would leave this file incomplete.
    EXPECT_TRUE(textBytes(readFile(folder.path + "/x-3.dvtool")) == recordingOfStream(3, 4));
}

// The samples of a WAV file written to memory, or none when it does not read as one.
size_t wavSamplesIn(const VoiceWriter& writer, const std::string& name)
{
    // Gives 0 for a missing file, for one that does not read, for one that is not 8000 Hz mono,
    // and also for a good file without samples. A test that expects an empty file must therefore
    // check separately that it exists.
    WavContents contents;
    std::string reason;
    const auto file = writer.files().find(name);
    if (file == writer.files().end() || !readWav(file->second, contents, reason) ||
        contents.sampleRate != 8000 || contents.channels != 1)
        return 0;
    return contents.samples.size();
}

TEST(StreamTable, WritesEveryStreamsVoiceNumberedAsTheStreamsBeganAndDiscardsTheOpenOnes)
{
    CaptureWriter captures("x.dvtool", true);
    VoiceWriter voices("x.wav", true);
    Feeder feeder(&captures, StreamTable::MAX_OPEN_STREAMS, &voices);
    // With voice, a header alone does take a number. This stream has x.wav, stream 1 has x-2.wav
    // and stream 2 has x-3.wav.
    feeder.send(headerPacket(7), OTHER, 900 * NS_PER_MS); // a header alone: no capture, an empty WAV
    sendStream(feeder, 1, 2, 1000 * NS_PER_MS);           // still open at the end
    // Frames 0, 1, 4 and 5: two lost between them, then the end frame.
    for (const uint8_t number : {0, 1, 4, 5, 0x46})
        feeder.send(framePacket(number, nullptr, 2), ONE, 1100 * NS_PER_MS);
    ASSERT_EQ(feeder.finished.size(), 1u);
    EXPECT_EQ(feeder.finished[0].voiceFile, "x-3.wav");
    EXPECT_EQ(feeder.finished[0].captureFile, "") << "frames without a header are not captured";
    // Four frames came, and the slots of the lost frames 2 and 3 are filled, so the file holds 6
    // frames of samples. All five packets arrive at the same time, so the length follows from the
    // frame numbers and not from the clock.
    EXPECT_EQ(feeder.finished[0].voiceSamples, 6 * VOICE_FRAME_SAMPLES);
    EXPECT_EQ(wavSamplesIn(voices, "x-3.wav"), 6 * VOICE_FRAME_SAMPLES);
    EXPECT_EQ(feeder.finished[0].report->facts().missingFrames, 2u);

    // A long stream is written as it goes; the open ones are removed with it.
    for (unsigned n = 3; n < 100; ++n)
        feeder.send(framePacket(uint8_t(n % 21), nullptr, 1), ONE,
                    1000 * NS_PER_MS + int64_t(n) * 20 * NS_PER_MS);
    // Read while the stream is open: what is in the file so far must already read as a WAV file.
    EXPECT_GT(wavSamplesIn(voices, "x-2.wav"), 0u) << "written as it goes";
    std::string error;
    ASSERT_TRUE(feeder.table.discardAll(error)) << error;
    EXPECT_EQ(voices.files().size(), 1u) << "only the ended stream's voice is left";

    // A new table with the same voice writer. The numbers go on from the writer's count, so this
    // stream gets 4, and the numbers of the discarded files are not used again.
    Feeder ending(nullptr, StreamTable::MAX_OPEN_STREAMS, &voices);
    ending.send(headerPacket(7), OTHER, 900 * NS_PER_MS);
    ASSERT_TRUE(ending.table.finishAll(ending.finished, error)) << error;
    ASSERT_EQ(ending.finished.size(), 1u);
    EXPECT_EQ(ending.finished[0].voiceFile, "x-4.wav");
    EXPECT_EQ(ending.finished[0].voiceSamples, 0u);
    EXPECT_EQ(voices.files().count("x-4.wav"), 1u) << "a stream without frames gets an empty file";
}

TEST(StreamTable, AfterAFailedVoiceWriteEndsTheOtherOpenFilesWhole)
{
    const ScratchFolder folder;
    // The second stream's WAV cannot be written: its name is a folder's.
    ASSERT_TRUE(std::filesystem::create_directory(folder.path + "/x-2.wav"));
    CaptureWriter captures(folder.path + "/x.dvtool");
    VoiceWriter voices(folder.path + "/x.wav");
    Feeder feeder(&captures, StreamTable::MAX_OPEN_STREAMS, &voices);
    // Captures and voice are both written for the three streams, but just the second one's WAV has
    // a name that can't be written.
    sendStream(feeder, 1, 2, 0);
    sendStream(feeder, 2, 2, 10 * NS_PER_MS);
    sendStream(feeder, 3, 4, 20 * NS_PER_MS);
    std::string error;
    EXPECT_FALSE(feeder.table.finishAll(feeder.finished, error));
    EXPECT_EQ(error.compare(0, 24, "unable to write the file"), 0) << error;
    // Every one is ended and handed out, with what became of its voice.
    ASSERT_EQ(feeder.finished.size(), 3u);
    EXPECT_EQ(feeder.finished[0].voiceFile, folder.path + "/x.wav");
    EXPECT_EQ(feeder.finished[0].voiceFailure, "");
    EXPECT_EQ(feeder.finished[1].voiceFile, "");
    // A failed voice file is reported apart from the capture, so the reader can tell which of a
    // stream's two files is absent.
    EXPECT_EQ(feeder.finished[1].voiceFailure, error);
    EXPECT_EQ(feeder.finished[2].voiceFile, folder.path + "/x-3.wav");
    const std::string before = error;
    EXPECT_FALSE(feeder.table.finishAll(feeder.finished, error));
    EXPECT_EQ(error, before) << "the failure stays the first one";
    EXPECT_EQ(feeder.finished.size(), 3u);
    // The files before and after the failed one, with their number of voice frames: 0 to 2 is 3
    // and 0 to 4 is 5. Reading them back shows that they were properly closed, not just begun.
    for (const auto& voice : std::vector<std::pair<std::string, size_t>>{{"x.wav", 3}, {"x-3.wav", 5}}) {
        const std::string content = readFile(folder.path + "/" + voice.first);
        WavContents contents;
        std::string reason;
        ASSERT_TRUE(readWav(std::vector<uint8_t>(content.begin(), content.end()), contents, reason))
            << voice.first << ": " << reason;
        EXPECT_EQ(contents.samples.size(), voice.second * VOICE_FRAME_SAMPLES) << voice.first;
    }
    // The captures of the streams are whole too, the failed one's included.
    EXPECT_TRUE(textBytes(readFile(folder.path + "/x-2.dvtool")) == recordingOfStream(2, 2));
}

} // namespace

} // namespace dstar
