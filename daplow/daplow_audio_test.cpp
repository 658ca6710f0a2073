// The built daplow playing audio files, alone and among recordings, live to a
// stand-in gateway on 127.0.0.1 port 40000 and into recordings (-o).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "link/packet_layout.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"
#include "slow_data/slow_data_decoder.h"
#include "slow_data/slow_data_layout.h"
#include "testing/audio_files.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/expected_dprs.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/gateway_receiver.h"
#include "testing/memcheck.h"
#include "testing/pipe_file.h"
#include "testing/process_memory.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shell_run.h"
#include "testing/small_disk.h"
#include "testing/stream_checks.h"
#include "testing/test_recording.h"
#include "testing/tested_program.h"
#include "voice/voice_encoder.h"

namespace dstar {

namespace {

// Several tests ask isWindowsProgram of this path: such a build runs under Wine, where they skip
// or, for the cut MP3, expect another message.
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);
const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);

const std::string SYNC_HEX = "55 2D 16";
// Scrambling is an exclusive or with 70 4F 93, the first bytes of the D-STAR scrambler: 66 with 70
// gives 16, 66 with 4F gives 29, 66 with 93 gives F5.
const std::string FILLER_HEX = "16 29 F5"; // 66 66 66 scrambled

// The header of a stream that N0CALL B sends in its own name, as skerrin sends it,
// from its flags to its suffix.
const std::string OWN_HEADER_TEXT = "N0CALL BN0CALL GCQCQCQ  N0CALL BINFO";

// The frames of silence after the last audio of a stream or before a recording,
// that bring out the encoder's lag.
const size_t LAG = VoiceEncoder::LAG_FRAMES;

// The voice bytes that the project's encoder makes of 8 kHz samples, 20 ms a frame,
// the last filled out with silence, through one encoder, then those of its lag.
std::vector<std::string> encodedVoiceOf(std::vector<float> samples)
{
    // One encoder for the whole run, as its state passes from frame to frame. Each expected stream
    // needs a call of its own, which starts from a fresh encoder.
    VoiceEncoder encoder;
    std::vector<std::string> frames;
    // Rounds up to whole frames and adds the lag, the new samples being 0, which is silence. With
    // 4080 samples and 160 to a frame: (4080 + 159) / 160 is 26 frames, 4160 samples, and 5 frames
    // more make 4960, so 31 frames come out.
    samples.resize((samples.size() + VOICE_FRAME_SAMPLES - 1) / VOICE_FRAME_SAMPLES * VOICE_FRAME_SAMPLES +
                   LAG * VOICE_FRAME_SAMPLES);
    for (size_t start = 0; start < samples.size(); start += VOICE_FRAME_SAMPLES) {
        float frame[VOICE_FRAME_SAMPLES] = {};
        std::copy(samples.begin() + long(start),
                  samples.begin() + long(std::min(samples.size(), start + VOICE_FRAME_SAMPLES)), frame);
        uint8_t voice[AMBE_FRAME_BYTES];
        encoder.encode(frame, voice);
        frames.push_back(hexText(Bytes(voice, voice + AMBE_FRAME_BYTES)));
    }
    return frames;
}

std::string textOf(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes voiceOf(const Datagram& frame)
{
    // Holds for voice packets alone: a header packet has other content at this offset, so callers
    // first drop the two header copies.
    return Bytes(frame.bytes.begin() + VOICE_OFFSET, frame.bytes.begin() + VOICE_OFFSET + VOICE_LENGTH);
}

Bytes slowDataOf(const Datagram& frame)
{
    // Takes everything up to the datagram's end rather than three bytes, so that a packet with
    // bytes too many fails the comparison too.
    return Bytes(frame.bytes.begin() + VOICE_OFFSET + VOICE_LENGTH, frame.bytes.end());
}

std::string sequenceBytesOf(const std::vector<Datagram>& frames)
{
    // Written in the same form as numberedFrom, two hex digits a frame with a space between, so
    // that the two can be compared as text and a failure shows the whole numbering.
    std::string bytes;
    for (const Datagram& frame : frames)
        bytes += (bytes.empty() ? "" : " ") + hexText({frame.bytes[SEQUENCE_OFFSET]});
    return bytes;
}

// "00 01 ... 14 00 01 ..": count frames numbered from first in superframes.
std::string numberedFrom(unsigned first, size_t count)
{
    // A superframe has 21 frames, 00 to 14 in hex, after which the count starts again:
    // numberedFrom(0, 31) runs from 00 to 14 and then from 00 to 09.
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += (bytes.empty() ? "" : " ") + hexText({uint8_t((first + i) % SUPERFRAME_LENGTH)});
    return bytes;
}

std::string unreadContainer(const char* container)
{
    return std::string("it is ") + container +
        " audio, which this build of libsndfile does not read (convert it to WAV)";
}

// 0.51 s: 4080 samples at 8 kHz, 25.5 frames, so that a sample more or less from
// the resampler cannot change the count of frames, 26.
constexpr double SECONDS = 0.51;
// Must be kept in step with SECONDS by hand: 4080 / 160 is 25.5, rounded up to 26. The tests add
// LAG to it once for each run of audio that is followed by a recording or by the stream's end.
constexpr size_t FRAMES = 26;

// GoogleTest makes a new fixture for each test, and with it a new scratch folder. The tests rely
// on that when they compare the folder's whole list of files to show that nothing was left behind.
class DaplowAudioTest : public GatewayFixture {
protected:
    // Returns after the program has ended, and looks for a fault report on every run, so that
    // tests need not do so themselves. Tests that must act while daplow is still running, on a
    // pipe or with a signal, use ProgramRun instead and make that check on their own.
    RunResult run(const std::vector<std::string>& arguments, const std::string& program = DAPLOW)
    {
        const RunResult result = runProgram(program, optionsOf(arguments));
        expectNoFaultReport(result);
        return result;
    }

    // A file that could not be written is recorded as a failure but does not end the test, since
    // ASSERT cannot be used in a function that returns a value.
    std::string audioFile(const std::string& name, const AudioKind& kind, const std::vector<int16_t>& samples)
    {
        const std::string path = folder.path + "/" + name;
        EXPECT_TRUE(writeAudioFile(path, kind, samples)) << kind.name;
        return path;
    }

    // Checks that the frames carry the sync in frame 0 and filler elsewhere, as
    // frames of audio without an overlay do.
    void expectSyncAndFiller(const std::vector<Datagram>& frames, const std::string& name)
    {
        // The frame's number in its superframe decides, not its place in the list: after a
        // recording the numbering may start again, and the sync must follow it. The mask takes the
        // number out of the sequence byte.
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(hexText(slowDataOf(frames[i])),
                      (frames[i].bytes[SEQUENCE_OFFSET] & FRAME_NUMBER_MASK) == 0 ? SYNC_HEX : FILLER_HEX)
                << name << ": frame " << i;
    }

    ScratchFolder folder;
};

// Each kind is written under the same name, which has no extension, so the format has to be
// recognised from the content. Every kind lasts 0.51 s and must give the same count of frames,
// whatever its rate.
TEST_F(DaplowAudioTest, PlaysAudioOfEveryRateChannelCountAndSampleKindOnTheGrid)
{
    const AudioKind kinds[] = {
        {"WAV int16 8 kHz mono", WAV_INT16, 8000, 1},
        {"WAV int16 8 kHz stereo", WAV_INT16, 8000, 2},
        {"WAV float 8 kHz mono", WAV_FLOAT, 8000, 1},
        {"FLAC int16 8 kHz mono", FLAC_INT16, 8000, 1},
        {"FLAC int24 8 kHz stereo", FLAC_INT24, 8000, 2},
        {"WAV int16 16 kHz mono", WAV_INT16, 16000, 1},
        {"WAV float 16 kHz stereo", WAV_FLOAT, 16000, 2},
        {"WAV int16 44.1 kHz stereo", WAV_INT16, 44100, 2},
        {"FLAC int16 44.1 kHz mono", FLAC_INT16, 44100, 1},
        {"WAV float 48 kHz mono", WAV_FLOAT, 48000, 1},
        {"FLAC int24 48 kHz stereo", FLAC_INT24, 48000, 2},
        {"Ogg Vorbis 48 kHz mono", OGG_VORBIS, 48000, 1},
        {"Ogg Opus 48 kHz stereo", OGG_OPUS, 48000, 2},
    };
    for (const AudioKind& kind : kinds) {
        const std::vector<int16_t> tone = toneOf(440, 0.5, SECONDS, kind.rate);
        const std::string file = audioFile("speech", kind, tone);
        const RunResult result = run({"N0CALL_B", file});
        EXPECT_EQ(result.exitStatus, 0) << kind.name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << kind.name;
        // A stream arrives as two copies of the header, its frames and an end frame: here 2 + 31 +
        // 1, 34 datagrams. ASSERT on the size comes first because the code below indexes into the
        // list.
        const std::vector<Datagram> stream = receiveStream(FRAMES + LAG);
        ASSERT_EQ(stream.size(), 2 + FRAMES + LAG + 1) << kind.name;
        // The header that skerrin sends, routed to the repeater.
        for (size_t copy = 0; copy < 2; ++copy) {
            ASSERT_EQ(stream[copy].bytes.size(), HEADER_PACKET_LENGTH) << kind.name;
            EXPECT_EQ(hexText(Bytes(stream[copy].bytes.begin() + FLAGS_OFFSET,
                                    stream[copy].bytes.begin() + FLAGS_OFFSET + 3 + 36)),
                      "00 00 00 " + hexText(textBytes(OWN_HEADER_TEXT)))
                << kind.name << ": header copy " << copy;
        }
        const std::vector<Datagram> frames(stream.begin() + 2, stream.end() - 1);
        EXPECT_EQ(sequenceBytesOf(frames), numberedFrom(0, FRAMES + LAG)) << kind.name;
        // The end frame carries the number that the next frame would have had, with 0x40 set: 31 %
        // 21 is 10, so 4A.
        EXPECT_EQ(hexText({stream.back().bytes[SEQUENCE_OFFSET]}),
                  hexText({uint8_t(0x40 | (FRAMES + LAG) % 21)}))
            << kind.name << ": the end frame";
        expectSyncAndFiller(frames, kind.name);
        expectNoSlotEarly(stream, FRAMES + LAG + 1, kind.name);
        for (const Datagram& frame : stream)
            EXPECT_EQ(streamIdOf(frame.bytes), streamIdOf(stream[0].bytes)) << kind.name;
        // At 8 kHz and without loss, every sample reaches the encoder as it is.
        if (kind.rate == 8000) {
            // The kinds at 8 kHz are WAV and FLAC, both without loss, so the voice bytes can be
            // compared exactly with those encoded here. For the other rates the count, the
            // numbering and the slow data are checked, not the voice.
            const std::vector<std::string> voice = encodedVoiceOf(asRead(tone));
            ASSERT_EQ(voice.size(), FRAMES + LAG) << kind.name;
            for (size_t i = 0; i < FRAMES + LAG; ++i)
                EXPECT_EQ(hexText(voiceOf(frames[i])), voice[i]) << kind.name << ": frame " << i;
        }
    }
}

// The two ends of the input range, where an encoder is most likely to meet a division by zero or
// an overflow. The expected bytes come from the same encoder, so this shows that daplow runs
// through and passes the samples on unchanged, not how the result sounds.
TEST_F(DaplowAudioTest, EncodesSilenceAndFullScaleNoise)
{
    const AudioKind kind = {"WAV int16 8 kHz mono", WAV_INT16, 8000, 1};
    struct Row {
        const char* name;
        std::vector<int16_t> samples;
    };
    const Row rows[] = {
        {"silence", std::vector<int16_t>(size_t(SECONDS * 8000), 0)},
        {"full-scale noise", noiseOf(SECONDS, 8000)},
        {"full-scale square wave",
         [] {
             // Ten samples high and ten low make a period of 20, 400 Hz at 8 kHz, jumping between
             // the two ends of the 16-bit range.
             std::vector<int16_t> square(size_t(SECONDS * 8000));
             for (size_t i = 0; i < square.size(); ++i)
                 square[i] = (i / 10) % 2 == 0 ? 32767 : -32768;
             return square;
         }()},
    };
    for (const Row& row : rows) {
        const RunResult result = run({"N0CALL_B", audioFile("input.wav", kind, row.samples)});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        const std::vector<Datagram> stream = receiveStream(FRAMES + LAG);
        ASSERT_EQ(stream.size(), 2 + FRAMES + LAG + 1) << row.name;
        const std::vector<std::string> voice = encodedVoiceOf(asRead(row.samples));
        for (size_t i = 0; i < FRAMES + LAG; ++i)
            EXPECT_EQ(hexText(voiceOf(stream[2 + i])), voice[i]) << row.name << ": frame " << i;
    }
}

// Two things are settled by the order of the files. The header comes from the first one: its own
// where that is a recording, daplow's where it is audio. The numbering goes on through audio but
// starts afresh with each recording that follows audio, since the recordings here bring their own
// numbers from 00.
TEST_F(DaplowAudioTest, MixesAudioAndRecordingsInTheOrderGiven)
{
    const AudioKind kind = {"WAV int16 8 kHz mono", WAV_INT16, 8000, 1};
    const std::vector<int16_t> shortTone = toneOf(300, 0.3, 0.1, 8000); // 5 frames
    const std::string wav = audioFile("five.wav", kind, shortTone);
    const std::string other =
        audioFile("five-44k.wav", {"WAV", WAV_FLOAT, 44100, 2}, toneOf(300, 0.3, 0.1, 44100));
    const std::string three = folder.write("three.dvtool", testRecording(0x00, 3).bytes());
    const std::string two = folder.write("two.dvtool", testRecording(0x00, 2).bytes());
    const std::string whole = folder.write("whole.dvtool", testRecording(0x00, 21).bytes());
    const std::string recordedHeader = "DB0XYZ BDB0XYZ GCQCQCQ  DL1ABC  ID51";
    // The first row, traced: three recorded frames are 00 to 02; 5 frames of audio and 5 of lag go
    // on as 03 to 0C; the last recording has 00 and 01, and the end frame is 40 + 2, 42. In the
    // row of two audio files the lag comes once: 5 + 5 + 5 frames, 00 to 0E, then 4F.
    struct Row {
        const char* name;
        std::vector<std::string> files;
        std::string headerText;    // from the flags' end to the suffix, before routing
        std::string sequenceBytes; // of the frames
        std::string endFrame;
    };
    // Audio before a recording or at the end is followed by the frames of the
    // encoder's lag (LAG, 5); audio before audio is not.
    const Row rows[] = {
        {"a recording, audio, a recording",
         {three, wav, two},
         recordedHeader,
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 00 01",
         "42"},
        {"audio, then a recording", {wav, two}, OWN_HEADER_TEXT, numberedFrom(0, 5 + LAG) + " 00 01", "42"},
        {"audio twice, numbered on", {wav, other}, OWN_HEADER_TEXT, numberedFrom(0, 10 + LAG), "4F"},
        {"audio after a whole superframe starts the next",
         {whole, wav},
         recordedHeader,
         numberedFrom(0, 21) + " " + numberedFrom(0, 5 + LAG),
         "4A"},
        {"a recording between two audio files",
         {wav, three, wav},
         OWN_HEADER_TEXT,
         numberedFrom(0, 5 + LAG) + " 00 01 02 " + numberedFrom(3, 5 + LAG),
         "4D"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"N0CALL_B"};
        arguments.insert(arguments.end(), row.files.begin(), row.files.end());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << row.name;
        // Each frame takes three characters but the last, which has no space after it: "00 01" is
        // 5 long, and (5 + 1) / 3 gives 2.
        const size_t frameCount = (row.sequenceBytes.size() + 1) / 3;
        const std::vector<Datagram> stream = receiveStream(frameCount);
        ASSERT_EQ(stream.size(), 2 + frameCount + 1) << row.name;
        Bytes header(stream[0].bytes.begin() + FLAGS_OFFSET + 3,
                     stream[0].bytes.begin() + FLAGS_OFFSET + 3 + 36);
        // Routed to this repeater, whichever header it is.
        std::string expected = row.headerText;
        // The first 16 characters are the two repeater fields of 8 each, which daplow fills in for
        // the repeater it sends to. The 20 after them, the destination, the sender and its suffix,
        // must stay as the first file gave them.
        expected.replace(0, 16, "N0CALL BN0CALL G");
        EXPECT_EQ(textOf(header), expected) << row.name;
        const std::vector<Datagram> frames(stream.begin() + 2, stream.end() - 1);
        EXPECT_EQ(sequenceBytesOf(frames), row.sequenceBytes) << row.name;
        EXPECT_EQ(hexText({stream.back().bytes[SEQUENCE_OFFSET]}), row.endFrame) << row.name;
    }

    // Audio files in a row go through one encoder, as one piece of speech.
    const RunResult result = run({"N0CALL_B", wav, wav});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<Datagram> stream = receiveStream(10 + LAG);
    ASSERT_EQ(stream.size(), 2u + 10u + LAG + 1u);
    // The tone is 800 samples, exactly 5 frames, so the two copies can be joined without silence
    // between them. Encoding them in one go then gives the bytes that a single encoder makes over
    // both files; one started afresh for the second file, or lag frames between the two, would
    // show as a difference.
    std::vector<int16_t> twice = shortTone;
    twice.insert(twice.end(), shortTone.begin(), shortTone.end());
    const std::vector<std::string> voice = encodedVoiceOf(asRead(twice));
    for (size_t i = 0; i < 10 + LAG; ++i)
        EXPECT_EQ(hexText(voiceOf(stream[2 + i])), voice[i]) << "frame " << i;
    expectSyncAndFiller(std::vector<Datagram>(stream.begin() + 2, stream.end() - 1), "audio twice");
}

// Checks one recording in three ways: its raw layout, the reading of it by dsvtdump, and the
// stream it gives when played, against the one that the same command sends live. The last needs
// three runs in a fixed order: write, play the recording, then send live, each stream being
// received before the next run starts.
TEST_F(DaplowAudioTest, WritesTheStreamAsARecordingThatPlaysAsItWouldHaveBeenSent)
{
    const std::string wav =
        audioFile("speech.wav", {"WAV", WAV_INT16, 44100, 2}, toneOf(440, 0.5, SECONDS, 44100));
    const std::string recording = folder.write("id.dvtool", testRecording(0x00, 3).bytes());
    struct Row {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> files;
        size_t frames;
    };
    // The frames are 26 + 5 = 31 for audio alone and 34 with the recording after it. With three
    // audio files in a row the lag is still added once: 3 + 78 + 5 = 86, well over the 63 frames
    // of three superframes.
    const Row rows[] = {
        {"audio", {}, {wav}, FRAMES + LAG},
        {"audio and a recording, with a text message",
         {"-text", "HELLO"},
         {wav, recording},
         FRAMES + LAG + 3},
        // Long enough to carry the position whole: three superframes.
        {"a recording and audio, with a position",
         {"-position", "51.5074,-0.1278"},
         {recording, wav, wav, wav},
         3 + 3 * FRAMES + LAG},
    };
    for (const Row& row : rows) {
        const std::string made = folder.path + "/made.dvtool";
        std::vector<std::string> arguments = {"-o", made};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back("N0CALL_B");
        arguments.insert(arguments.end(), row.files.begin(), row.files.end());
        const RunResult written = run(arguments);
        EXPECT_EQ(written.exitStatus, 0) << row.name << ": " << written.standardError;
        EXPECT_EQ(written.standardError, "") << row.name;
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << row.name << ": something was sent";
        EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"id.dvtool", "made.dvtool", "speech.wav"}))
            << row.name << ": a file other than the recording was left";

        // The recording reader reads it: its count, its header, then every frame.
        const std::string bytes = readFile(made);
        ASSERT_GE(bytes.size(), 10u) << row.name;
        EXPECT_EQ(bytes.substr(0, 6), "DVTOOL") << row.name;
        const Bytes head(bytes.begin() + 6, bytes.begin() + 10);
        // The count is four bytes with the high byte first, and includes the header's record: 31
        // frames give 00 00 00 20. Only the last byte is filled in here, so a row must stay below
        // 255 frames.
        EXPECT_EQ(hexText(head), hexText({0, 0, 0, uint8_t(row.frames + 1)})) << row.name << ": record count";
        // Ten bytes of file head, then records that each have a length of 2 bytes before their
        // packet: one header and the frames. The end frame of a live stream has no record of its
        // own; daplow adds it when it plays the file.
        EXPECT_EQ(bytes.size(), 10 + 2 + HEADER_PACKET_LENGTH + row.frames * (2 + VOICE_PACKET_LENGTH))
            << row.name;

        // dsvtdump reads it to its end: a header it accepts, then every frame.
        const RunResult dump = run({"-r", made, "-j"}, DSVTDUMP);
        EXPECT_EQ(dump.exitStatus, 0) << row.name << ": " << dump.standardError;
        const nlohmann::json report = nlohmann::json::parse(dump.standardOutput, nullptr, false);
        ASSERT_TRUE(report.is_object()) << row.name << ": " << dump.standardOutput;
        EXPECT_EQ(report["header_accepted"], true) << row.name;
        EXPECT_EQ(report["frames"], row.frames) << row.name;
        EXPECT_EQ(report["records_found"], row.frames + 1) << row.name;
        EXPECT_EQ(report["stop"]["reason"], "end of file") << row.name;

        // Played, it gives the stream that the same command sends live, but for its
        // stream identifier (and a position's time, which the recording keeps).
        const RunResult replayed = run({"N0CALL_B", made});
        EXPECT_EQ(replayed.exitStatus, 0) << row.name << ": " << replayed.standardError;
        const std::vector<Datagram> fromRecording = receiveStream(row.frames);
        // Drops the first two arguments, -o and its file, which leaves the command that sends the
        // same stream to the gateway.
        std::vector<std::string> live(arguments.begin() + 2, arguments.end());
        EXPECT_EQ(run(live).exitStatus, 0) << row.name;
        const std::vector<Datagram> sent = receiveStream(row.frames);
        ASSERT_EQ(fromRecording.size(), 2 + row.frames + 1) << row.name;
        ASSERT_EQ(sent.size(), fromRecording.size()) << row.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            if (row.options.size() > 0 && row.options[0] == "-position" && i >= 2)
                continue; // the sentence's time
            // Compares from byte 14, past the stream identifier, which differs from one run to the
            // next.
            EXPECT_EQ(hexText(Bytes(fromRecording[i].bytes.begin() + 14, fromRecording[i].bytes.end())),
                      hexText(Bytes(sent[i].bytes.begin() + 14, sent[i].bytes.end())))
                << row.name << ": datagram " << i;
        }
        // The next row must make its recording anew, not over this one; replacing an older file
        // has a test of its own.
        std::remove(made.c_str());
    }
}

TEST_F(DaplowAudioTest, ReplacesAnOlderRecordingWhole)
{
    const std::string wav = audioFile("speech.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string made = folder.write("made.dvtool", textBytes("an older recording"));
    const RunResult result = run({"-o", made, "N0CALL_B", wav});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // 5 frames of audio and 5 of lag, and nothing of the older file: had the recording been added
    // behind its 18 bytes, the size would be 18 too large.
    EXPECT_EQ(readFile(made).size(), 10 + 2 + HEADER_PACKET_LENGTH + (5 + LAG) * (2 + VOICE_PACKET_LENGTH));
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"made.dvtool", "speech.wav"}));
}

// Every file is looked at before the stream begins, so a bad one must stop the command wherever it
// stands, even behind files that play. Each row is tried in three places, and each time also with
// -o, where neither a new file nor a change to an older one may remain.
TEST_F(DaplowAudioTest, RefusesFilesThatCannotBePlayedWithoutSendingOrWritingAnything)
{
    const std::vector<int16_t> tone = toneOf(440, 0.5, 1.0, 8000);
    const std::string good = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, tone);
    const std::string goodRecording = folder.write("good.dvtool", testRecording(0, 2).bytes());
    const std::string goodFlac = audioFile("good.flac", {"FLAC", FLAC_INT16, 8000, 1}, noiseOf(1.0, 8000));
    const std::string wavBytes = readFile(good);
    const std::string flacBytes = readFile(goodFlac);
    const size_t data = wavBytes.find("data");
    // Keeps the file up to and with the audio chunk's head, 4 letters and 4 bytes of length, and
    // then sets that length to 0: a well-formed WAV without a sample.
    std::string noAudio = wavBytes.substr(0, data + 8);
    noAudio.replace(data + 4, 4, std::string(4, '\0'));
    std::string atOneHertz = wavBytes;
    // Byte 24 of a WAV holds the sample rate, low byte first, so these four bytes mean 1 Hz. The
    // count of 4 keeps the zero bytes, at the first of which a C string would end.
    atOneHertz.replace(24, 4, std::string("\x01\0\0\0", 4));
    const std::string mp3 = folder.path + "/made.mp3";
    EXPECT_TRUE(writeAudioFile(mp3, {"MP3", MP3, 44100, 2}, toneOf(440, 0.5, 1.0, 44100)));
    // The whole MP3 is kept in memory and its file removed at once, since the check after each row
    // allows no files but the three good ones.
    const std::string mp3Bytes = readFile(mp3);
    std::remove(mp3.c_str());
    struct Row {
        const char* name;
        std::string fileName; // in the folder
        std::string content;
        std::string why; // after "daplow: "NAME": "
    };
    // The cuts fall in different places: the WAV's half ends inside its audio, its first 30 bytes
    // end inside the format chunk, and "DVTOO" lacks the last letter of the magic of a recording.
    const Row rows[] = {
        {"neither a recording nor audio", "notes.txt", "NOT A RECORDING NOR AUDIO",
         "it is neither a DVTOOL recording nor audio that libsndfile reads"},
        {"empty", "empty.wav", "", "it is empty"},
        {"a WAV cut in its audio", "cut.wav", wavBytes.substr(0, wavBytes.size() / 2),
         "it is cut short: it ends before the audio that its header announces"},
        {"a WAV cut in its header", "head.wav", wavBytes.substr(0, 30),
         "it is a WAV file cut short in its head, before its audio"},
        {"a WAV of no audio", "none.wav", noAudio, "it holds no audio"},
        {"a WAV at 1 Hz", "slow.wav", atOneHertz,
         "its sample rate, 1 Hz, is outside the 1000 to 768000 Hz that daplow plays"},
        {"an MP3 cut in its audio", "cut.mp3", mp3Bytes.substr(0, mp3Bytes.size() / 3),
         isWindowsProgram(DAPLOW) ? unreadContainer("MP3")
                                  : "it is cut short: it ends before the audio that its header announces"},
        {"an M4A of a phone", "news.m4a",
         std::string("\x00\x00\x00\x20"
                     "ftypM4A ",
                     12) +
             std::string(500, '\0'),
         "it is MP4 (M4A) audio, which daplow does not read (convert it to WAV with ffmpeg: ffmpeg -i NAME.m4a "
         "NAME.wav)"},
        {"a FLAC cut in its audio", "cut.flac", flacBytes.substr(0, flacBytes.size() / 2),
         "it is cut short: it ends before the audio that its header announces"},
        {"a recording's magic cut short", "magic", "DVTOO",
         "it is neither a DVTOOL recording nor audio that libsndfile reads"},
    };
    for (const Row& row : rows) {
        const std::string bad = folder.write(row.fileName, row.content);
        const std::string message =
            "daplow: \"" + bad + "\": " + row.why + "\ndaplow: unable to open one of the files, exiting\n";
        // The bad file stands last in each command, so the command's size less one is its place
        // among the files, which the failure text names.
        const std::vector<std::vector<std::string>> commands = {
            {"N0CALL_B", bad}, {"N0CALL_B", good, bad}, {"N0CALL_B", goodRecording, good, bad}};
        for (const std::vector<std::string>& command : commands) {
            const std::string name = std::string(row.name) + " as file " + std::to_string(command.size() - 1);
            expectRefused(run(command), message, name);
            // With -o, no file is left, and an older one stays as it was.
            std::vector<std::string> writing = {"-o", folder.path + "/made.dvtool"};
            writing.insert(writing.end(), command.begin(), command.end());
            expectRefused(run(writing), message, name + ", with -o");
            // An empty text stands for a file that is not there; the list of files further down
            // confirms it.
            EXPECT_EQ(readFile(folder.path + "/made.dvtool"), "") << name << ", with -o";
            const std::string older = folder.write("older.dvtool", "older");
            writing[1] = older;
            expectRefused(run(writing), message, name + ", with -o over an older file");
            EXPECT_EQ(readFile(older), "older") << name;
            std::remove(older.c_str());
        }
        std::remove(bad.c_str());
        EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"good.dvtool", "good.flac", "good.wav"}))
            << row.name << ": a file was left";
    }
}

// The order of the checks is what matters: the output is tried first, so the user hears of it at
// once and not after a long input has been read. With a bad input as well, the message must
// therefore still be the one about the output.
TEST_F(DaplowAudioTest, SaysThatTheOutputCannotBeWrittenBeforeReadingAnything)
{
    const std::string good = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string bad = folder.write("bad.wav", "NOT AUDIO");
    struct Row {
        const char* name;
        std::string output;
        std::string why;
    };
    const Row rows[] = {
        {"in a folder that does not exist", folder.path + "/none/made.dvtool", "No such file or directory"},
        {"a folder", folder.path, "Is a directory"},
        {"an empty name", "", "No such file or directory"},
    };
    for (const Row& row : rows) {
        const std::string message =
            "daplow: unable to write the file \"" + row.output + "\": " + row.why + ", exiting\n";
        expectRefused(run({"-o", row.output, "N0CALL_B", good}), message, row.name);
        // Said before any input is looked at.
        expectRefused(run({"-o", row.output, "N0CALL_B", bad}), message,
                      std::string(row.name) + ", bad input");
    }
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"bad.wav", "good.wav"}));
}

// What stands at a name, the name itself rather than what a link leads to: "file",
// "folder", "link to TARGET", "pipe", "device N,M", "nothing" or "other".
std::string entryOf(const std::string& path)
{
    // lstat looks at the entry itself, where stat would follow a link and report its target. Any
    // failure of lstat counts as "nothing", not just a missing name.
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return "nothing";
    if (S_ISREG(status.st_mode))
        return "file";
    if (S_ISDIR(status.st_mode))
        return "folder";
    if (S_ISFIFO(status.st_mode))
        return "pipe";
    if (S_ISCHR(status.st_mode))
        return "device " + std::to_string(major(status.st_rdev)) + "," +
            std::to_string(minor(status.st_rdev));
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        // readlink writes no closing zero, so the text is cut by the length it returns. A failure
        // gives -1, which is raised to 0 and leaves the target empty.
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, size_t(std::max<ssize_t>(length, 0)));
    }
    return "other";
}

// Renaming a finished file over a link or a pipe would replace the entry itself, and writing
// through it would change what it leads to. Both must be refused: the entry is compared before and
// after, and the targets are looked at once all rows are done.
TEST_F(DaplowAudioTest, NeverReplacesALinkOrAPipeAndSaysSoBeforeReadingAnything)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    const std::string good = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string bad = folder.write("bad.wav", "NOT AUDIO");
    const std::string older = folder.write("older.dvtool", "older");
    ASSERT_EQ(::mkdir((folder.path + "/inner").c_str(), 0755), 0);
    struct Row {
        const char* name;
        std::string entry; // in the folder
        std::string make;  // "pipe", or the target of a link
        std::string what;  // in the refusal
    };
    const Row rows[] = {
        {"a named pipe", "pipe.dvtool", "pipe", "a named pipe"},
        {"a link to a recording", "link.dvtool", older, "a symbolic link"},
        {"a link to a name of nothing", "dangling.dvtool", folder.path + "/none.dvtool", "a symbolic link"},
        {"a link to a folder", "folder.dvtool", folder.path + "/inner", "a symbolic link"},
        {"a link to a device", "stdout.dvtool", "/dev/stdout", "a symbolic link"},
    };
    for (const Row& row : rows) {
        const std::string path = folder.path + "/" + row.entry;
        if (row.make == "pipe")
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << row.name;
        else
            ASSERT_EQ(::symlink(row.make.c_str(), path.c_str()), 0) << row.name;
        // Taken from the entry as it was made, so that the comparison below covers a link's target
        // too, not just its kind.
        const std::string before = entryOf(path);
        const std::string message = "daplow: unable to write the file \"" + path + "\": it is " + row.what +
            ", and -o replaces only a regular file, exiting\n";
        expectRefused(run({"-o", path, "N0CALL_B", good}), message, row.name);
        // Said before any input is looked at.
        expectRefused(run({"-o", path, "N0CALL_B", bad}), message, std::string(row.name) + ", bad input");
        EXPECT_EQ(entryOf(path), before) << row.name;
    }
    EXPECT_EQ(readFile(older), "older");
    // none.dvtool must not appear here: writing through the dangling link would have created it.
    // The folder inner, the target of another link, must be empty for the same reason.
    EXPECT_EQ(filesIn(folder.path),
              (std::vector<std::string>{"bad.wav", "dangling.dvtool", "folder.dvtool", "good.wav", "inner",
                                        "link.dvtool", "older.dvtool", "pipe.dvtool", "stdout.dvtool"}));
    EXPECT_EQ(filesIn(folder.path + "/inner"), std::vector<std::string>{});
}

// The name is free when daplow starts, so its first check passes; the link appears while it
// writes. A second check before the recording takes its name has to find it. The message then
// comes without ", exiting", unlike a refusal at the start.
TEST_F(DaplowAudioTest, NeverReplacesALinkMadeWhileTheRecordingIsWritten)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    const std::string wav = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string older = folder.write("older.dvtool", "older");
    const std::string made = folder.path + "/made.dvtool";
    PipeFile pipe(folder.path + "/later");
    ProgramRun program(DAPLOW, optionsOf({"-o", made, "N0CALL_B", wav, pipe.path()}));
    // Once daplow has opened the pipe, its check of the output at the start is over and it waits
    // for the second input. Making the link before that point would test the early refusal
    // instead.
    ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << "the program never opened the pipe";
    ASSERT_EQ(::symlink(older.c_str(), made.c_str()), 0);
    ASSERT_TRUE(pipe.write(testRecording(0x00, 2).bytes()));
    pipe.close();
    EXPECT_EQ(program.wait(), 1) << program.standardError();
    expectNoFaultReport(program);
    EXPECT_EQ(program.standardError(),
              "daplow: unable to write the file \"" + made +
                  "\": it is a symbolic link, and -o replaces only a regular file\n");
    // The link still stands and its target still holds its old content, so the recording was put
    // neither in place of the link nor through it. The list below shows that no unfinished file
    // stayed either.
    EXPECT_EQ(entryOf(made), "link to " + older);
    EXPECT_EQ(readFile(older), "older");
    EXPECT_EQ(filesIn(folder.path),
              (std::vector<std::string>{"good.wav", "later", "made.dvtool", "older.dvtool"}));
}

TEST_F(DaplowAudioTest, NeverReplacesADeviceAndSaysSoBeforeReadingAnything)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << "a Windows program has no device nodes";
    // A node of its own for the null device, so that a fault replaces no device
    // of the machine's.
    const std::string device = folder.path + "/null.dvtool";
    // Making a device node takes a privilege that an ordinary user lacks, so the test skips
    // without it.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no right to make a device node: " << std::strerror(errno);
    const std::string good = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string bad = folder.write("bad.wav", "NOT AUDIO");
    const std::string message = "daplow: unable to write the file \"" + device +
        "\": it is a device, and -o replaces only a regular file, exiting\n";
    expectRefused(run({"-o", device, "N0CALL_B", good}), message, "a device");
    expectRefused(run({"-o", device, "N0CALL_B", bad}), message, "a device, bad input");
    // The node must still be the same device: a regular file in its place would read "file" here.
    EXPECT_EQ(entryOf(device), "device 1,3");
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"bad.wav", "good.wav", "null.dvtool"}));
}

// A folder on a file system of its own (not the one of the system's temporary
// folder) as the working folder: -o NAME writes beside NAME.
TEST_F(DaplowAudioTest, WritesBesideANameWithoutAFolderAndTakesTheLongestNames)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_SEES_NO_SMALL_DISK;
    const SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string wav = audioFile("speech.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    // 248 letters and the 7 characters of ".dvtool" make 255 bytes, the most that a file name may
    // have on Linux. A working file named after the output with something added would be too long,
    // so this fails if daplow ever names it that way.
    const std::string longest = std::string(255 - 7, 'a') + ".dvtool";
    struct Row {
        const char* name;
        std::string output;
        std::string made; // in the disk's folder
    };
    const Row rows[] = {
        {"a name without a folder", "made.dvtool", "made.dvtool"},
        {"a name of 255 bytes", longest, longest},
        {"a name of 255 bytes in its folder", disk.path() + "/" + longest, longest},
    };
    for (const Row& row : rows) {
        ProgramOptions options = optionsOf({"-o", row.output, "N0CALL_B", wav});
        // The disk is the working folder, so a name without a folder lands on it. Moving a
        // finished file there from another file system by renaming would fail, as a rename cannot
        // cross file systems.
        options.workingFolder = disk.path();
        const RunResult result = runProgram(DAPLOW, options);
        expectNoFaultReport(result);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << row.name;
        // Exactly one file, the recording under its own name. It is removed at the end of the row,
        // because the next row lists the same folder and may use the same name.
        EXPECT_EQ(filesIn(disk.path()), std::vector<std::string>{row.made}) << row.name;
        EXPECT_EQ(readFile(disk.path() + "/" + row.made).size(),
                  10 + 2 + HEADER_PACKET_LENGTH + (5 + LAG) * (2 + VOICE_PACKET_LENGTH))
            << row.name;
        std::remove((disk.path() + "/" + row.made).c_str());
    }
}

TEST_F(DaplowAudioTest, SaysThatAReadOnlyFolderCannotBeWrittenBeforeReadingAnything)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_SEES_NO_SMALL_DISK;
    const SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // Read-only for root too, as a file system mounted so is.
    ASSERT_EQ(::mount("tmpfs", disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                      nullptr),
              0)
        << std::strerror(errno);
    // The inputs lie in the scratch folder, not on the disk made read-only, so they could be read;
    // only the output stands in the way.
    const std::string good = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.1, 8000));
    const std::string bad = folder.write("bad.wav", "NOT AUDIO");
    struct Row {
        const char* name;
        std::string output;
    };
    const Row rows[] = {
        {"a name without a folder", "made.dvtool"},
        {"a name in its folder", disk.path() + "/made.dvtool"},
    };
    for (const Row& row : rows) {
        const std::string message =
            "daplow: unable to write the file \"" + row.output + "\": Read-only file system, exiting\n";
        // Both inputs must give the same message, which shows that the output was tried before the
        // input was opened.
        for (const std::string& input : {good, bad}) {
            ProgramOptions options = optionsOf({"-o", row.output, "N0CALL_B", input});
            options.workingFolder = disk.path();
            expectRefused(runProgram(DAPLOW, options), message,
                          std::string(row.name) + (input == bad ? ", bad input" : ""));
        }
    }
    EXPECT_EQ(filesIn(disk.path()), std::vector<std::string>{});
}

// The recording does not fit, so the writing fails in the middle of the stream, after every check
// at the start has passed. The system's own reason has to reach the user, and the part already
// written must go.
TEST_F(DaplowAudioTest, GivesTheTrueReasonWhenTheDiskFills)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_SEES_NO_SMALL_DISK;
    const SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // 3,000 frames: 87 kB of recording, more than the disk holds.
    const std::string recording = folder.write("long.dvtool", testRecording(0x00, 3000).bytes());
    const std::string made = disk.path() + "/made.dvtool";
    const std::string older = disk.path() + "/older.dvtool";
    {
        // Written and closed in a block of its own, so that its content is on the disk before
        // daplow runs.
        std::FILE* file = std::fopen(older.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("older", file);
        std::fclose(file);
    }
    // The new name comes first, then the existing one. In both cases older.dvtool must be the one
    // file left and hold its old text, which it could not if daplow wrote straight into it.
    for (const std::string& output : {made, older}) {
        const RunResult result = run({"-o", output, "N0CALL_B", recording});
        EXPECT_EQ(result.exitStatus, 1) << output;
        EXPECT_EQ(result.standardError,
                  "daplow: unable to write the file \"" + output + "\": No space left on device\n");
        EXPECT_EQ(filesIn(disk.path()), std::vector<std::string>{"older.dvtool"}) << output;
        EXPECT_EQ(readFile(older), "older") << output;
    }
}

// Going over the limit raises SIGXFSZ, which by default ends a process. For the message to appear
// and the exit status to be 1, daplow must outlive that signal and see the write itself fail with
// "File too large".
TEST_F(DaplowAudioTest, GivesTheTrueReasonAtTheFileSizeLimit)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << "Wine does not pass a file size limit on to a Windows program";
    const std::string recording = folder.write("long.dvtool", testRecording(0x00, 3000).bytes());
    const std::string made = folder.path + "/made.dvtool";
    // The limit is the program's alone: its messages go through a pipe to cat,
    // which writes them to the runner's file.
    ProgramOptions options;
    options.hostTool = true;
    // The limit is set in a subshell that exec then replaces with daplow. The 32 blocks are 16 or
    // 32 KiB, depending on the shell's unit, and the recording of 87 kB is beyond either. The
    // outer braces add daplow's status as a last line, as the status of the whole pipeline would
    // be that of cat.
    options.arguments = {"-c",
                         "{ (ulimit -f 32; exec " + shellCommandOf(DAPLOW) + " -o " + quotedForShell(made) +
                             " N0CALL_B " + quotedForShell(recording) +
                             ") 2>&1; echo \"exit status $?\"; } | cat"};
    ProgramRun daplow("/bin/sh", options);
    daplow.wait();
    expectNoFaultReport(daplow);
    std::string said = daplow.standardOutput();
    // Must come before the comparison below: it takes the status line off the text, leaving what
    // daplow itself said.
    EXPECT_EQ(shellExitStatus(said), 1) << said;
    EXPECT_EQ(said, "daplow: unable to write the file \"" + made + "\": File too large\n");
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"long.dvtool"});
}

TEST_F(DaplowAudioTest, LaysATextMessageOverAudio)
{
    // One second is 50 frames, over two superframes, enough to carry the whole message. At 48 kHz
    // in stereo the audio is also mixed down and resampled on its way.
    const std::string wav =
        audioFile("speech.wav", {"WAV", WAV_FLOAT, 48000, 2}, toneOf(440, 0.5, 1.0, 48000));
    const RunResult result = run({"-text", "HELLO", "N0CALL_B", wav});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<Datagram> stream = receiveStream(50 + LAG);
    ASSERT_EQ(stream.size(), 2u + 50u + LAG + 1u);
    SlowDataDecoder decoder;
    // The decoder is given the 50 frames of the audio itself, so the message has to be complete
    // before the frames of the lag. Each goes in with its number, from which the decoder knows its
    // place in the superframe.
    for (size_t i = 2; i < 2 + 50; ++i) {
        const unsigned number = stream[i].bytes[SEQUENCE_OFFSET] & FRAME_NUMBER_MASK;
        const Bytes slowData = slowDataOf(stream[i]);
        if (number == 0) {
            EXPECT_EQ(hexText(slowData), SYNC_HEX) << "frame " << i - 2;
        }
        uint8_t three[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
        decoder.addFrame(uint8_t(number), three);
    }
    EXPECT_TRUE(decoder.hasMessage());
    // A message is 20 characters, so the 5 of HELLO are followed by 15 spaces.
    EXPECT_EQ(decoder.message(), "HELLO               ");
}

TEST_F(DaplowAudioTest, SendsAPositionOverAudioFromTheRepeatersOwnCall)
{
    const PositionCase& london = positionCases()[0];
    // Seven superframes: blank text, the sentence's, and text again, then more.
    const std::string wav =
        audioFile("speech.wav", {"WAV", WAV_INT16, 16000, 1}, toneOf(440, 0.5, 2.94, 16000));
    // The sentence holds the time at which daplow made it, which the test cannot know beforehand.
    // The clock is read before and after the run, and any time between the two is accepted.
    const int64_t before = testClockSeconds();
    std::vector<std::string> arguments = {"-position", london.position};
    const std::vector<std::string> symbolAndComment = symbolAndCommentOptionsOf(london);
    arguments.insert(arguments.end(), symbolAndComment.begin(), symbolAndComment.end());
    arguments.insert(arguments.end(), {"N0CALL_B", wav});
    const RunResult result = run(arguments);
    const int64_t after = testClockSeconds();
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // 2.94 s at 20 ms a frame are 147 frames, seven superframes of 21.
    const size_t frames = 147 + LAG;
    const std::vector<Datagram> stream = receiveStream(frames);
    ASSERT_EQ(stream.size(), 2 + frames + 1);
    // The first superframe carries blank text: audio has no text of its own.
    SlowDataDecoder text;
    for (size_t i = 0; i < SUPERFRAME_LENGTH; ++i) {
        const Bytes slowData = slowDataOf(stream[2 + i]);
        uint8_t three[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
        text.addFrame(uint8_t(i), three);
    }
    EXPECT_EQ(text.message(), std::string(20, ' '));
    // Then the sentence from the repeater's own call.
    std::vector<Bytes> gpsSlowData;
    // The second and third superframes are frames 21 to 62. Frames 21 and 42 carry the sync and
    // are left out, so 40 frames of three bytes remain.
    for (size_t i = SUPERFRAME_LENGTH; i < 3 * SUPERFRAME_LENGTH; ++i)
        if (i % SUPERFRAME_LENGTH != 0)
            gpsSlowData.push_back(slowDataOf(stream[2 + i]));
    const std::string received = gpsDataOf(gpsSlowData);
    const std::string source = "N0CALL-B";
    ASSERT_GE(received.size(), 10 + source.size() + 20) << received;
    // The time's six characters start 14 after the sender's call, which itself starts at 10: with
    // the 8 of N0CALL-B that is position 32. The check above asks for at least 38, so that they
    // are all there.
    const std::string sentTime = received.substr(10 + source.size() + 14, 6);
    const std::vector<std::string> times = utcTimesBetween(before, after);
    EXPECT_NE(std::find(times.begin(), times.end(), sentTime), times.end()) << sentTime;
    const std::string sentence = expectedSentence(source, sentTime, london.latitude, london.longitude,
                                                  london.sentSymbol, london.comment);
    // Rebuilds the sentence with the time just found, so every other character is checked as well.
    // Only the beginning is compared, because what follows the sentence in the slow data is not
    // part of it.
    EXPECT_EQ(received.substr(0, sentence.size()), sentence);
}

// Covers the memory handling of both ways out, the gateway and a recording, and of a refusal after
// a good file has already been opened. That last row is meant to fail, so the exit status is
// compared with Memcheck's own error status and not with 0.
TEST_F(DaplowAudioTest, RunsUnderMemcheckWithoutAnErrorLiveAndIntoARecording)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << MEMCHECK_CANNOT_RUN_WINE;
    std::string why;
    if (!memcheckAvailable(why))
        GTEST_SKIP() << why;
    const std::string wav =
        audioFile("speech.wav", {"WAV", WAV_INT16, 44100, 2}, toneOf(440, 0.5, SECONDS, 44100));
    const std::string recording = folder.write("id.dvtool", testRecording(0x00, 3).bytes());
    const std::string made = folder.path + "/made.dvtool";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        size_t frames; // sent
    };
    const Row rows[] = {
        {"live", {"-text", "HELLO", "N0CALL_B", wav, recording}, FRAMES + LAG + 3},
        {"into a recording", {"-o", made, "N0CALL_B", recording, wav}, 0},
        {"a file that will not play", {"-o", made, "N0CALL_B", wav, folder.write("bad.wav", "NOT AUDIO")}, 0},
    };
    for (const Row& row : rows) {
        const RunResult result = runUnderMemcheck(DAPLOW, optionsOf(row.arguments));
        expectNoFaultReport(result, row.name);
        EXPECT_NE(result.exitStatus, MEMCHECK_ERROR) << row.name << ": " << result.standardError;
        // Memcheck starts its lines with the process number between pairs of equals signs, so a
        // "==" means that it had something to say.
        EXPECT_EQ(result.standardError.find("=="), std::string::npos)
            << row.name << ": " << result.standardError;
        // Only the count of datagrams is checked, 2 + 34 + 1 for the live row: under Memcheck a
        // program runs many times slower, and the times of its frames say nothing.
        if (row.frames > 0) {
            EXPECT_EQ(receiveStream(row.frames).size(), 2 + row.frames + 1)
                << row.name << ": status " << result.exitStatus << ", " << result.standardError;
        }
    }
}

// An audio file is read, resampled and encoded a piece at a time: two minutes of
// it take no more memory than a second. Measured where the program waits for the
// recording that follows the audio on a pipe, with every frame of the audio
// written out (-o), so that the whole of the audio has passed through it.
TEST_F(DaplowAudioTest, TakesNoMoreMemoryForLongAudioThanForShort)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own memory would be measured (freed memory held in quarantine)";
#endif
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    struct Row {
        const char* name;
        double seconds;
    };
    const Row rows[] = {{"one second", 1.0}, {"two minutes", 120.0}};
    long peakKiB[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        const std::string flac = audioFile("speech.flac", {"FLAC", FLAC_INT16, 44100, 2},
                                           toneOf(440, 0.5, rows[i].seconds, 44100));
        // The pipe stands behind the audio in the order of files and holds daplow there until the
        // test has measured it. Each round has a pipe of its own name.
        PipeFile pipe(folder.path + "/after" + std::to_string(i));
        ProgramRun program(DAPLOW,
                           optionsOf({"-o", folder.path + "/made.dvtool", "N0CALL_B", flac, pipe.path()}));
        // Two minutes of audio have to be encoded before the pipe's turn comes, hence the long
        // wait compared with the other tests.
        ASSERT_TRUE(pipe.waitForReader(120000)) << rows[i].name << ": the program never opened the pipe";
        // Read once it waits on the pipe, not while it still starts to read it.
        ASSERT_TRUE(waitUntilAsleep(program.processId(), 120000))
            << rows[i].name << ": never waited on the pipe";
        // The peak is read, not the present use, so that memory taken for the audio and given back
        // before the pipe was reached counts too.
        peakKiB[i] = residentPeakKiB(program.processId());
        // A recording without any records: it lets daplow go on from the pipe and end, and the
        // status 1 expected below is its refusal of that file.
        ASSERT_TRUE(pipe.write(RecordingBuilder::raw({}).bytes())) << rows[i].name;
        pipe.close();
        EXPECT_EQ(program.wait(), 1) << rows[i].name << ": " << program.standardError();
        expectNoFaultReport(program);
        EXPECT_GT(peakKiB[i], 0) << rows[i].name;
    }
    // Two minutes of 44.1 kHz audio held whole would be 10 MiB even as 16-bit
    // samples, and its 8 kHz samples alone 3.7 MiB as floats.
    EXPECT_LT(peakKiB[1] - peakKiB[0], 1024)
        << "one second: " << peakKiB[0] << " KiB, two minutes: " << peakKiB[1] << " KiB";
}

// A stop signal while a recording is being written removes it, before the stream
// has begun too, and leaves an older file of its name as it was.
TEST_F(DaplowAudioTest, AStopSignalLeavesNoRecordingBehind)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    const std::string wav = audioFile("good.wav", {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.5, 8000));
    struct Row {
        const char* name;
        bool pipeFirst; // the signal comes as the first file is opened: before the stream
        bool older;
    };
    const Row rows[] = {
        {"in the stream, at a later file on a pipe", false, false},
        {"in the stream, over an older file", false, true},
        {"before the stream, at the first file on a pipe", true, false},
        {"before the stream, over an older file", true, true},
    };
    for (const Row& row : rows) {
        // The row's index goes into the name, so that each round starts with a fresh pipe.
        PipeFile pipe(folder.path + "/pipe" + std::to_string(&row - rows));
        const std::string made = folder.path + "/made.dvtool";
        if (row.older)
            folder.write("made.dvtool", "older");
        // The audio and the pipe are the fourth and fifth arguments. Swapped, the pipe is the
        // first file, and daplow waits there before any frame exists; otherwise it waits with the
        // audio already written.
        std::vector<std::string> arguments = {"-o", made, "N0CALL_B", wav, pipe.path()};
        if (row.pipeFirst)
            std::swap(arguments[3], arguments[4]);
        ProgramRun program(DAPLOW, optionsOf(arguments));
        // The signal must not be sent earlier: before daplow has opened the pipe it might not yet
        // have begun its recording, and the test would show nothing.
        ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << row.name << ": the program never opened the pipe";
        ASSERT_EQ(::kill(program.processId(), SIGTERM), 0) << row.name;
        // Whether the signal came as the program read the pipe or just before, the
        // pipe's end then ends the read.
        pipe.close();
        // The status is 128 + 15, 143. The check after it asks for more: the process must have
        // ended by the signal itself, not by an exit with that number, so that a shell or script
        // that started it can tell that it was stopped.
        EXPECT_EQ(program.wait(), 128 + SIGTERM) << row.name << ": " << program.standardError();
        EXPECT_EQ(program.endSignal(), SIGTERM) << row.name;
        expectNoFaultReport(program, row.name, SIGTERM);
        EXPECT_EQ(program.standardError(), "") << row.name;
        // The pipes are the test's own and are left out; whatever else is in the folder counts,
        // also an unfinished recording under another name.
        std::vector<std::string> left; // but the pipes
        for (const std::string& file : filesIn(folder.path))
            if (file.compare(0, 4, "pipe") != 0)
                left.push_back(file);
        const std::vector<std::string> expected = row.older
            ? std::vector<std::string>{"good.wav", "made.dvtool"}
            : std::vector<std::string>{"good.wav"};
        EXPECT_EQ(left, expected) << row.name;
        if (row.older) {
            EXPECT_EQ(readFile(made), "older") << row.name;
        }
        // Without this, an older file from one row would still be there in the next, which may
        // expect none.
        std::remove(made.c_str());
    }
}

// Whether the process has ended (a zombie that waits for its parent counts)
// within timeoutMs.
bool endsWithin(pid_t process, int timeoutMs)
{
    // Looks about once a millisecond, so the wait may last somewhat longer than timeoutMs. It does
    // not collect the process, whose exit status program.wait() still has to fetch afterwards.
    for (int waited = 0; waited < timeoutMs; ++waited) {
        const std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
        // The state is the letter after the program's name, which stands in brackets and may
        // contain brackets itself; the last ")" is therefore the right one, and the letter follows
        // it and a space. An empty text means that the process is gone altogether.
        const size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// While the encoder works ahead on audio that follows a pipe, a stop signal still
// reaches the thread that waits in the pipe's read, which gives way to it.
TEST_F(DaplowAudioTest, AStopSignalEndsAReadOfAPipeWhileAudioAfterItIsEncoded)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    const std::string recording = folder.write("first.dvtool", testRecording(0x00, 6).bytes());
    // 20 s are 1000 frames, far more than the encoder makes ahead, so its thread still has work
    // left and is alive when the signal comes.
    const std::string wav =
        audioFile("after.wav", {"WAV", WAV_INT16, 48000, 2}, toneOf(440, 0.5, 20.0, 48000));
    PipeFile pipe(folder.path + "/later");
    ProgramRun program(DAPLOW, optionsOf({"N0CALL_C", recording, pipe.path(), wav}));
    ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << "daplow never opened the pipe";
    // A header and no frames: daplow accepts the file and then waits in the pipe's read for more,
    // which is where the signal has to find it.
    ASSERT_TRUE(pipe.write(RecordingBuilder().header().bytes()));
    std::vector<Datagram> stream = receiver->receive(2 + 6, WAIT_MS);
    ASSERT_EQ(stream.size(), 2u + 6u);
    // Well past the slot of the first file's last frame: daplow waits in the pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The signal goes to the process, and the system may give it to any thread that does not block
    // it. Taken by the encoder's thread, it would leave the read waiting.
    ASSERT_EQ(::kill(program.processId(), SIGTERM), 0);
    // Asked before the pipe is closed, since closing it gives the read its end and would hide a
    // signal that did not get through. The test before this one closes first, as it looks at the
    // files and not at the read.
    const bool ended = endsWithin(program.processId(), WAIT_MS);
    pipe.close();
    EXPECT_TRUE(ended) << "the signal did not end the read of the pipe";
    EXPECT_EQ(program.wait(), 128 + SIGTERM) << program.standardError();
    expectNoFaultReport(program, "daplow", SIGTERM);
    for (Datagram& datagram : receiver->takeQueued())
        stream.push_back(datagram);
    ASSERT_EQ(stream.size(), 2u + 6u + 1u) << "the end frame after the first recording's frames";
    // Six frames were sent, 00 to 05, so the end frame has 40 + 6. Even when stopped, daplow
    // closes its stream properly, and none of the later audio goes out.
    EXPECT_EQ(hexText({stream.back().bytes[SEQUENCE_OFFSET]}), "46");
}

} // namespace

} // namespace dstar
