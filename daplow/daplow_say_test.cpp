// daplow -say end to end: the text spoken first, into a recording or to the
// gateway, with the other options; refusals before anything is sent.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "link/packet_layout.h"
#include "link/voice_frame.h"
#include "recording/recording_layout.h"
#include "slow_data/slow_data_decoder.h"
#include "slow_data/slow_data_layout.h"
#include "testing/audio_files.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/gateway_receiver.h"
#include "testing/pipe_file.h"
#include "testing/process_memory.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/tested_program.h"
#include "voice/voice_encoder.h"

namespace dstar {

namespace {

const std::string DAPLOW = programUnderTest(DAPLOW_PATH);
const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);

// The Linux build's daplow beside these tests. When the tests run a Windows
// daplow, this one is started on this machine as it is.
const std::string LINUX_DAPLOW = DAPLOW_PATH;

// Why a test of the espeak-ng data beside the program skips for a Linux one.
const char READS_DEBIANS_DATA[] = "a Linux daplow reads Debian's espeak-ng-data, not a folder beside it";

const std::string SENTENCE = "net tonight at 19:59 on 439.975, this is N0CALL";
// Some one to two seconds of speech, for the tests that send it live: its
// frames cross two superframes, which carry a whole text message.
const std::string SHORT_SENTENCE = "net tonight";

// The header of a stream that N0CALL B sends in its own name, from its flags to
// its suffix.
const std::string OWN_HEADER_TEXT = "N0CALL BN0CALL GCQCQCQ  N0CALL BINFO";

std::string textOf(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A recording's bytes with the stream identifier of each record cleared; empty
// where its records do not fill it.
std::string withoutStreamIds(std::string bytes)
{
    size_t at = RECORDING_HEAD_LENGTH;
    while (at + RECORD_LENGTH_SIZE <= bytes.size()) {
        const size_t length = uint8_t(bytes[at]) | size_t(uint8_t(bytes[at + 1])) << 8;
        at += RECORD_LENGTH_SIZE;
        if (length < RECORD_LENGTH_MIN || at + length > bytes.size())
            return "";
        bytes[at + STREAM_ID_OFFSET] = '\0';
        bytes[at + STREAM_ID_OFFSET + 1] = '\0';
        at += length;
    }
    return at == bytes.size() ? bytes : "";
}

// Where two byte strings first differ, for a failure's message.
size_t firstDifference(const std::string& one, const std::string& other)
{
    size_t at = 0;
    while (at < one.size() && at < other.size() && one[at] == other[at])
        ++at;
    return at;
}

// The text of each language that -say speaks, and English with its numbers.
struct SpokenRow {
    const char* language;
    const char* text;
};
const SpokenRow SPOKEN_ROWS[] = {
    {"en", "net tonight at 19:59 on 439.975, this is N0CALL"},
    {"de", "Das Netz beginnt heute um acht Uhr"},
    {"fr", "Le réseau commence ce soir"},
    {"nl", "Het net begint vanavond"},
    {"it", "La rete inizia stasera"},
    {"es", "La red comienza esta noche"},
    {"ja", "こんばんは"},
};

class DaplowSayTest : public GatewayFixture {
protected:
    RunResult run(const std::vector<std::string>& arguments, const std::string& program = DAPLOW)
    {
        const RunResult result = runProgram(program, optionsOf(arguments));
        expectNoFaultReport(result);
        return result;
    }

    // The report of dsvtdump -r on a recording, as JSON; null where it is none.
    nlohmann::json recordingReport(const std::string& path)
    {
        const RunResult dump = run({"-r", path, "-j"}, DSVTDUMP);
        EXPECT_EQ(dump.exitStatus, 0) << dump.standardError;
        return nlohmann::json::parse(dump.standardOutput, nullptr, false);
    }

    // The frames that -say TEXT makes (in LANGUAGE), from a recording of it.
    size_t framesOf(const std::string& text, const std::string& language = "en")
    {
        const std::string made = folder.path + "/count.dvtool";
        const RunResult result = run({"-say", text, "-language", language, "-o", made, "N0CALL_B"});
        EXPECT_EQ(result.exitStatus, 0) << text << ": " << result.standardError;
        const nlohmann::json report = recordingReport(made);
        std::remove(made.c_str());
        return report.is_object() ? report["frames"].get<size_t>() : 0;
    }

    ScratchFolder folder;
};

TEST_F(DaplowSayTest, WritesTheSpokenTextAsARecordingThatTheProjectReads)
{
    const std::string made = folder.path + "/say.dvtool";
    const RunResult result = run({"-say", SHORT_SENTENCE, "-o", made, "N0CALL_B"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << "something was sent";
    const nlohmann::json report = recordingReport(made);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["header_accepted"], true);
    EXPECT_EQ(report["stop"]["reason"], "end of file");
    // Some one to two seconds of speech: a frame every 20 ms.
    const size_t frames = report["frames"].get<size_t>();
    EXPECT_GT(frames, 42u);
    EXPECT_LT(frames, 150u);
    EXPECT_EQ(report["records_found"], frames + 1);

    // Played, it is the stream that daplow -say sends live, from the repeater's own
    // header, but for the stream identifier.
    ASSERT_EQ(run({"N0CALL_B", made}).exitStatus, 0);
    const std::vector<Datagram> replayed = receiveStream(frames);
    ASSERT_EQ(run({"-say", SHORT_SENTENCE, "N0CALL_B"}).exitStatus, 0);
    const std::vector<Datagram> sent = receiveStream(frames);
    ASSERT_EQ(sent.size(), 2 + frames + 1);
    ASSERT_EQ(replayed.size(), sent.size());
    EXPECT_EQ(
        textOf(Bytes(sent[0].bytes.begin() + FLAGS_OFFSET + 3, sent[0].bytes.begin() + FLAGS_OFFSET + 39)),
        OWN_HEADER_TEXT);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(hexText(Bytes(replayed[i].bytes.begin() + 14, replayed[i].bytes.end())),
                  hexText(Bytes(sent[i].bytes.begin() + 14, sent[i].bytes.end())))
            << "datagram " << i;
}

TEST_F(DaplowSayTest, SpeaksBeforeTheFilesGivenWithTheTextMessageAndPosition)
{
    const size_t spoken = framesOf(SHORT_SENTENCE);
    // The text message is whole in the first superframe's slow data.
    ASSERT_GT(spoken, SUPERFRAME_LENGTH);
    const std::string recording =
        folder.write("id.dvtool", RecordingBuilder(5).header().frames(0x00, 4).bytes());
    const std::string wav = folder.path + "/tone.wav";
    ASSERT_TRUE(writeAudioFile(wav, {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 1.0, 8000)));
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        size_t frames;
    };
    const Row rows[] = {
        // The speech alone ends its stream with the frames that bring out the
        // encoder's lag: before a recording as well, and after the audio that ends
        // the stream; before audio there are none.
        {"then a recording and audio",
         {"-say", SHORT_SENTENCE, "N0CALL_B", recording, wav},
         spoken + 4 + 50 + VoiceEncoder::LAG_FRAMES},
        {"with a text message", {"-text", "NET TONIGHT", "-say", SHORT_SENTENCE, "N0CALL_B"}, spoken},
        {"with a position",
         {"-say", SHORT_SENTENCE, "-position", "51.5074,-0.1278", "N0CALL_B", wav},
         spoken + 50},
    };
    for (const Row& row : rows) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        const std::vector<Datagram> stream = receiveStream(row.frames);
        ASSERT_EQ(stream.size(), 2 + row.frames + 1) << row.name;
        SlowDataDecoder decoder;
        for (size_t i = 2; i < 2 + spoken; ++i) {
            const Bytes& bytes = stream[i].bytes;
            const uint8_t three[SLOW_DATA_LENGTH] = {bytes[VOICE_OFFSET + 9], bytes[VOICE_OFFSET + 10],
                                                     bytes[VOICE_OFFSET + 11]};
            decoder.addFrame(uint8_t(bytes[SEQUENCE_OFFSET] & FRAME_NUMBER_MASK), three);
        }
        if (std::string(row.name) == "with a text message") {
            EXPECT_TRUE(decoder.hasMessage()) << row.name;
            EXPECT_EQ(decoder.message(), "NET TONIGHT         ") << row.name;
        }
        // The spoken frames are numbered from the header on.
        for (size_t i = 2; i < 2 + spoken; ++i)
            EXPECT_EQ((stream[i].bytes[SEQUENCE_OFFSET] & FRAME_NUMBER_MASK), (i - 2) % SUPERFRAME_LENGTH)
                << row.name << ": frame " << i - 2;
    }
}

TEST_F(DaplowSayTest, SpeaksEachLanguage)
{
#ifdef EMULATOR_HIDES_ESPEAK_DATA
    GTEST_SKIP() << "through qemu-user for 32 bits espeak-ng finds neither its data nor its voices";
#endif
    for (const SpokenRow& row : SPOKEN_ROWS) {
        if (std::string(row.language) == "en")
            continue;
        const size_t frames = framesOf(row.text, row.language);
        EXPECT_GT(frames, 25u) << row.language;
        EXPECT_LT(frames, 500u) << row.language;
    }
}

TEST_F(DaplowSayTest, RefusesBadTextBeforeSendingOrWritingAnything)
{
    const std::string tooLong(14401, 'a');
    struct Row {
        const char* name;
        std::vector<std::string> options;
        std::string message;
    };
    const Row rows[] = {
        {"empty", {"-say", ""}, "daplow: the text to say is empty, exiting\n"},
        {"only spaces", {"-say", "   "}, "daplow: the text to say holds only spaces, exiting\n"},
        {"a newline",
         {"-say", "net\ntonight"},
         "daplow: the text to say holds a control character (U+000A) at character 4, exiting\n"},
        {"a tab",
         {"-say", "net\ttonight"},
         "daplow: the text to say holds a control character (U+0009) at character 4, exiting\n"},
        {"too long",
         {"-say", tooLong},
         "daplow: the text to say is too long for one stream: 14401 characters with its numbers and callsigns "
         "in words, at most 14400 (30 minutes of speech), exiting\n"},
        {"an unknown language",
         {"-say", "hallo", "-language", "xx"},
         "daplow: unknown language \"xx\": the known ones are en, de, fr, nl, it, es, ja, exiting\n"},
        {"-language without -say",
         {"-language", "de"},
         "daplow: invalid command line usage: daplow <repeater> <file1> <file2> ..., exiting\n"},
        {"-say twice",
         {"-say", "one", "-say", "two"},
         "daplow: invalid command line usage: daplow <repeater> <file1> <file2> ..., exiting\n"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = row.options;
        arguments.push_back("N0CALL_B");
        expectRefused(run(arguments), row.message, row.name);
        std::vector<std::string> writing = {"-o", folder.path + "/made.dvtool"};
        writing.insert(writing.end(), arguments.begin(), arguments.end());
        expectRefused(run(writing), row.message, std::string(row.name) + ", with -o");
        EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{}) << row.name << ": a file was left";
    }
    // Without -say a file is still needed.
    expectRefused(run({"N0CALL_B"}),
                  "daplow: invalid command line usage: daplow <repeater> <file1> <file2> ..., "
                  "exiting\n",
                  "no file, no -say");
    // A bad file after a good text: nothing is sent either.
    const std::string bad = folder.write("bad.wav", "NOT AUDIO");
    expectRefused(run({"-say", SENTENCE, "N0CALL_B", bad}),
                  "daplow: \"" + bad +
                      "\": it is neither a DVTOOL recording nor audio that libsndfile reads\n"
                      "daplow: unable to open one of the files, exiting\n",
                  "a bad file after the text");
}

TEST_F(DaplowSayTest, TakesNoMoreMemoryForALongTextThanForOneSentence)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own memory would be measured (freed memory held in quarantine)";
#endif
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // One sentence, and the same sentence again for some three minutes: an engine
    // takes the memory of the longest sentence it speaks.
    const std::string sentence =
        "The weekly net meets tonight at 20:00 on 439.975, with N0CALL as net control. ";
    std::string longText;
    while (longText.size() < 2500)
        longText += sentence;
    const std::string texts[] = {sentence, longText};
    long peakKiB[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        // The pipe after the text holds daplow there, once the text is spoken.
        PipeFile pipe(folder.path + "/after" + std::to_string(i));
        ProgramRun program(
            DAPLOW,
            optionsOf({"-say", texts[i], "-o", folder.path + "/made.dvtool", "N0CALL_B", pipe.path()}));
        ASSERT_TRUE(pipe.waitForReader(600000)) << i << ": the program never opened the pipe";
        ASSERT_TRUE(waitUntilAsleep(program.processId(), 120000)) << i << ": never waited on the pipe";
        peakKiB[i] = residentPeakKiB(program.processId());
        ASSERT_TRUE(pipe.write(RecordingBuilder::raw({}).bytes())) << i;
        pipe.close();
        EXPECT_EQ(program.wait(), 1) << i << ": " << program.standardError();
        expectNoFaultReport(program);
        EXPECT_GT(peakKiB[i], 0) << i;
    }
    // Some three minutes of speech: held whole, 11 MiB of 16 kHz floats. Under
    // an emulator its own code cache grows too, by some 2.5 MiB.
    EXPECT_LT(peakKiB[1] - peakKiB[0], 4096)
        << "a sentence: " << peakKiB[0] << " KiB, a long one: " << peakKiB[1] << " KiB";
}

// The recording of each language, but for its stream identifiers, is the Linux
// build's: for a Windows daplow, the one that the Linux build beside these tests
// writes; for the Linux build, the one it wrote before, from the same text.
TEST_F(DaplowSayTest, WritesTheRecordingsOfTheLinuxBuildInEveryLanguage)
{
    ProgramOptions linuxBuild = optionsOf({});
    linuxBuild.hostTool = isWindowsProgram(DAPLOW);
    for (const SpokenRow& row : SPOKEN_ROWS) {
#ifdef EMULATOR_HIDES_ESPEAK_DATA
        if (std::string(row.language) != "en")
            continue;
#endif
        const std::string tested = folder.path + "/tested.dvtool";
        const std::string built = folder.path + "/built.dvtool";
        const RunResult ofTested =
            run({"-say", row.text, "-language", row.language, "-o", tested, "N0CALL_B"});
        ASSERT_EQ(ofTested.exitStatus, 0) << row.language << ": " << ofTested.standardError;
        linuxBuild.arguments = {"-say", row.text, "-language", row.language, "-o", built, "N0CALL_B"};
        const RunResult ofBuilt = runProgram(LINUX_DAPLOW, linuxBuild);
        expectNoFaultReport(ofBuilt);
        ASSERT_EQ(ofBuilt.exitStatus, 0) << row.language << ": " << ofBuilt.standardError;
        const std::string testedBytes = withoutStreamIds(readFile(tested));
        const std::string builtBytes = withoutStreamIds(readFile(built));
        ASSERT_GT(builtBytes.size(), RECORDING_HEAD_LENGTH) << row.language;
        EXPECT_EQ(testedBytes.size(), builtBytes.size()) << row.language;
        EXPECT_TRUE(testedBytes == builtBytes) << row.language << ": the recordings differ from byte "
                                               << firstDifference(testedBytes, builtBytes);
        std::remove(tested.c_str());
        std::remove(built.c_str());
    }
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << "something was sent";
}

// A Windows daplow takes espeak-ng's data from the folder espeak-ng-data beside
// it: a copy of the program and its data in another folder, with a name that
// is not ASCII, speaks as the built one does.
TEST_F(DaplowSayTest, SpeaksWithTheDataBesideItInAFolderWhoseNameIsNotAscii)
{
    if (!isWindowsProgram(DAPLOW))
        GTEST_SKIP() << READS_DEBIANS_DATA;
    namespace fs = std::filesystem;
    const fs::path copy = fs::u8path(folder.path + "/Ünïcödé 日本語 Ελληνικά");
    const fs::path built = fs::path(DAPLOW).parent_path();
    fs::create_directory(copy);
    fs::copy_file(DAPLOW, copy / "daplow.exe");
    fs::copy(built / "espeak-ng-data", copy / "espeak-ng-data", fs::copy_options::recursive);
    const std::string copied = (copy / "daplow.exe").u8string();
    for (const SpokenRow& row : SPOKEN_ROWS) {
        const std::string fromCopy = folder.path + "/copy.dvtool";
        const std::string fromBuilt = folder.path + "/built.dvtool";
        const RunResult ofCopy =
            run({"-say", row.text, "-language", row.language, "-o", fromCopy, "N0CALL_B"}, copied);
        ASSERT_EQ(ofCopy.exitStatus, 0) << row.language << ": " << ofCopy.standardError;
        ASSERT_EQ(run({"-say", row.text, "-language", row.language, "-o", fromBuilt, "N0CALL_B"}).exitStatus,
                  0)
            << row.language;
        EXPECT_TRUE(withoutStreamIds(readFile(fromCopy)) == withoutStreamIds(readFile(fromBuilt)))
            << row.language;
    }
}

// A Windows daplow whose espeak-ng data is missing or damaged refuses the
// languages of espeak-ng, saying which file is not the build's, before it sends
// or writes anything.
TEST_F(DaplowSayTest, RefusesToSpeakWithMissingOrDamagedDataSayingWhy)
{
    if (!isWindowsProgram(DAPLOW))
        GTEST_SKIP() << READS_DEBIANS_DATA;
    namespace fs = std::filesystem;
    const fs::path built = fs::path(DAPLOW).parent_path() / "espeak-ng-data";
    const uintmax_t phondataSize = fs::file_size(built / "phondata");
    const uintmax_t voiceSize = fs::file_size(built / "lang/gmw/de");
    struct Row {
        const char* name;
        const char* damaged; // the file below espeak-ng-data, or "" for the folder
        std::function<void(const fs::path&)> damage;
        std::string why; // the end of the message, the path before it left out
    };
    const Row rows[] = {
        {"no data folder", "", [](const fs::path& data) { fs::remove_all(data); },
         " (unpack the whole zip, the folder espeak-ng-data beside daplow.exe)"},
        {"the data a file", "",
         [](const fs::path& data) {
             fs::remove_all(data);
             std::ofstream(data) << "data";
         },
         " (unpack the whole zip, the folder espeak-ng-data beside daplow.exe)"},
        {"a dictionary missing", "de_dict", [](const fs::path& data) { fs::remove(data / "de_dict"); },
         " (unpack the folder espeak-ng-data of the zip again)"},
        {"phondata cut short", "phondata",
         [phondataSize](const fs::path& data) { fs::resize_file(data / "phondata", phondataSize / 2); },
         " holds " + std::to_string(phondataSize / 2) + " bytes, not " + std::to_string(phondataSize) +
             " (unpack the folder espeak-ng-data of the zip again)"},
        {"a voice emptied", "lang/gmw/de",
         [](const fs::path& data) { fs::resize_file(data / "lang/gmw/de", 0); },
         " holds 0 bytes, not " + std::to_string(voiceSize) +
             " (unpack the folder espeak-ng-data of the zip again)"},
    };
    for (const Row& row : rows) {
        const fs::path copy = fs::path(folder.path) / "copy";
        fs::remove_all(copy);
        fs::create_directory(copy);
        fs::copy_file(DAPLOW, copy / "daplow.exe");
        fs::copy(built, copy / "espeak-ng-data", fs::copy_options::recursive);
        row.damage(copy / "espeak-ng-data");
        std::string damagedName =
            std::string("\\copy\\espeak-ng-data") + (*row.damaged != '\0' ? "\\" : "") + row.damaged;
        std::replace(damagedName.begin(), damagedName.end(), '/', '\\');
        const std::string start = *row.damaged == '\0' ? "daplow: espeak-ng has no data: there is no folder "
            : row.why.rfind(" holds", 0) == 0          ? "daplow: espeak-ng's data is damaged: "
                                              : "daplow: espeak-ng's data is damaged: there is no file ";
        const std::string end = damagedName + row.why + ", exiting\n";
        for (const bool writing : {false, true}) {
            const std::string name = std::string(row.name) + (writing ? ", with -o" : "");
            std::vector<std::string> arguments = {"-say", "Das Netz beginnt heute", "-language", "de",
                                                  "N0CALL_B"};
            if (writing)
                arguments.insert(arguments.begin(), {"-o", folder.path + "/made.dvtool"});
            const RunResult result = run(arguments, (copy / "daplow.exe").string());
            EXPECT_EQ(result.exitStatus, 1) << name;
            EXPECT_EQ(result.standardError.substr(0, start.size()), start)
                << name << ": " << result.standardError;
            EXPECT_GE(result.standardError.size(), start.size() + end.size()) << name;
            EXPECT_EQ(result.standardError.substr(result.standardError.size() -
                                                  std::min(end.size(), result.standardError.size())),
                      end)
                << name << ": " << result.standardError;
            EXPECT_EQ(receiver->takeQueued().size(), 0u) << name << ": something was sent";
            EXPECT_FALSE(fs::exists(folder.path + "/made.dvtool")) << name << ": a recording was left";
        }
        // English is flite's, which needs no data of espeak-ng.
        const RunResult english = run({"-say", "net tonight", "-o", folder.path + "/made.dvtool", "N0CALL_B"},
                                      (copy / "daplow.exe").string());
        EXPECT_EQ(english.exitStatus, 0) << row.name << ", English: " << english.standardError;
        std::remove((folder.path + "/made.dvtool").c_str());
    }
}

} // namespace

} // namespace dstar
