/*
 * Runs RecordingOutput against real files in a scratch folder, with made-up headers and frames as
 * its sources. The tests cover a finished recording byte by byte, a stream abandoned before
 * finish, and targets that open must refuse. Where the folder's final state matters, the output
 * lives in an inner block or loop body, so that its destructor has run before the files are
 * listed.
 */
#include "daplow/recording_output.h"

#include <gtest/gtest.h>

#include "link/own_header.h"
#include "recording/record_parser.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// A source of count frames numbered 0, 1, ... with the voice bytes 01 .. 09.
StreamSender::FrameSource framesOf(size_t count)
{
    // Shared, because copies of the function must advance one counter, and a lambda's captured
    // values are const inside it.
    auto made = std::make_shared<size_t>(0);
    return [made, count]() -> std::unique_ptr<VoiceFrame> {
        if (*made == count)
            return nullptr;
        std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
        // Runs from 0 to 20 and starts again, so frame 21 has sequence 0.
        frame->sequence = uint8_t(*made % 21);
        for (size_t i = 0; i < 9; ++i)
            frame->payload[i] = uint8_t(i + 1);
        ++*made;
        return frame;
    };
}

StreamSender::HeaderSource ownHeaderSource()
{
    return [] { return ownHeader("N0CALL B"); };
}

TEST(RecordingOutput, WritesTheHeaderRoutedToTheRepeaterAndEveryFrame)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/made.dvtool";
    std::string error;
    {
        RecordingOutput output(path, path, "N0CALL C");
        ASSERT_TRUE(output.open(error)) << error;
        // 500 frames pass the 8192-byte chunk once, so both the write in append and the one in
        // finish are exercised.
        ASSERT_TRUE(output.run(ownHeaderSource(), framesOf(500), error)) << error;
        ASSERT_TRUE(output.finish(error)) << error;
    }
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"made.dvtool"});
    const std::string bytes = readFile(path);
    // Head, length field, header packet, then 29 bytes a frame: 68 + 14500 = 14568.
    ASSERT_EQ(bytes.size(), 10 + 2 + 56 + 500 * (2 + 27));
    // The last four bytes are the record count, high byte first: 0x01F5 is 501, the header and 500
    // frames.
    EXPECT_EQ(hexText(Bytes(bytes.begin(), bytes.begin() + 10)), "44 56 54 4F 4F 4C 00 00 01 F5");
    EXPECT_EQ(bytes.substr(12, 4), "DSVT");
    // Four callsigns of 8 characters and a suffix of 4 make 36; the repeater given to the
    // constructor comes first.
    EXPECT_EQ(bytes.substr(12 + 18, 36), "N0CALL CN0CALL GCQCQCQ  N0CALL BINFO");
    for (size_t n = 0; n < 500; ++n) {
        // Frame 0 starts at 68, frame 1 at 97.
        const size_t record = 10 + 2 + 56 + n * 29;
        // The length field is low byte first: 0x1B is the 27 bytes of a voice packet.
        ASSERT_EQ(hexText(Bytes(bytes.begin() + long(record), bytes.begin() + long(record) + 2)), "1B 00")
            << "frame " << n;
        EXPECT_EQ(uint8_t(bytes[record + 2 + 14]), n % 21) << "frame " << n;
        // The identifier is drawn during the run, so it is compared with the header's own bytes
        // and not with a fixed value.
        EXPECT_EQ(
            hexText(Bytes(bytes.begin() + long(record) + 2 + 12, bytes.begin() + long(record) + 2 + 14)),
            hexText(Bytes(bytes.begin() + 12 + 12, bytes.begin() + 12 + 14)))
            << "frame " << n << ": the header's stream identifier";
    }
}

TEST(RecordingOutput, LeavesNoFileAndAnOlderOneWholeWhereItWasNotFinished)
{
    struct Row {
        const char* name;
        bool older;
        bool headerRefused;
    };
    const Row rows[] = {
        {"a stream not finished", false, false},
        {"a stream not finished over an older file", true, false},
        {"a header refused", false, true},
        {"a header refused over an older file", true, true},
    };
    for (const Row& row : rows) {
        ScratchFolder folder;
        const std::string path = folder.path + "/made.dvtool";
        if (row.older)
            folder.write("made.dvtool", "older");
        {
            RecordingOutput output(path, path, "N0CALL C");
            std::string error;
            ASSERT_TRUE(output.open(error)) << row.name << ": " << error;
            // open alone creates the temporary file, so an older recording makes two.
            EXPECT_EQ(filesIn(folder.path).size(), row.older ? 2u : 1u)
                << row.name << ": the new file beside it";
            // 1000 frames are enough for several chunks to reach the disk before the output is
            // dropped without finish.
            const bool ran = output.run(row.headerRefused ? StreamSender::HeaderSource([] { return nullptr; })
                                                          : ownHeaderSource(),
                                        framesOf(1000), error);
            EXPECT_EQ(ran, !row.headerRefused) << row.name;
            // A refused header gives false with no error text, which tells it apart from a failed
            // write.
            EXPECT_EQ(error, "") << row.name;
        }
        EXPECT_EQ(filesIn(folder.path),
                  row.older ? std::vector<std::string>{"made.dvtool"} : std::vector<std::string>{})
            << row.name;
        // The older content must be unchanged, since the target is not touched before finish.
        EXPECT_EQ(readFile(path), row.older ? "older" : "") << row.name;
    }
}

TEST(RecordingOutput, SaysWhyAFileCannotBeWritten)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        std::string path;
        std::string error;
    };
    // The reasons are the system's own wording for ENOENT and EISDIR, as strerror gives it.
    const Row rows[] = {
        {"a missing folder", folder.path + "/none/made.dvtool",
         "unable to write the file \"" + folder.path + "/none/made.dvtool\": No such file or directory"},
        {"a folder", folder.path, "unable to write the file \"" + folder.path + "\": Is a directory"},
        {"no name", "", "unable to write the file \"\": No such file or directory"},
    };
    for (const Row& row : rows) {
        RecordingOutput output(row.path, row.path, "N0CALL C");
        std::string error;
        EXPECT_FALSE(output.open(error)) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    // A refused open must not leave a temporary file behind either.
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{});
}

} // namespace

} // namespace dstar
