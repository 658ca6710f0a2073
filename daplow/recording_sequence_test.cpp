/*
 * Builds small DVTOOL recordings in a scratch folder and checks what a RecordingSequence makes of
 * them. Most of the table rows go through play, which writes the files, opens the sequence, takes
 * its header and draws frames until null, then gives the outcome as text such as "00 01 end at 1".
 * A row thus needs the file contents and the expected text. The tests cover the refusal of a first
 * file, the order of frames across files, which header is handed out, the closing of files, and a
 * sequence started with follow in place of open.
 */
#include "daplow/recording_sequence.h"

#include <gtest/gtest.h>

#include "testing/bytes.h"
#include "testing/log_capture.h"
#include "testing/open_files.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// Compared with a File's content, so it stands for a file that is not written although its name
// still goes into the list.
const std::string MISSING = "<missing>";

// A recording of a test, or MISSING for a name that opens nothing.
struct File {
    // Both constructors convert implicitly, so a row can list builders and MISSING side by side in
    // one pair of braces.
    File(const RecordingBuilder& recording) : content(recording.text()) { }
    File(const std::string& special) : content(special) { }
    std::string content;
};

// What a sequence made of these files gives: the frames' sequence bytes in order,
// then "end", or "end at N" when the file at N could not be opened.
struct Played {
    bool opened = false;
    bool hasHeader = false;
    std::string frames;
    size_t refusals = 0; // headers logged as refused
    size_t filesOpenAfter = 0;
};

// Runs one sequence over the files from open to its end. When open fails, frames stays empty and
// hasHeader false, but the open files and the refusals are still counted.
Played play(const std::vector<File>& files)
{
    // A fresh folder for each call: a "file1" left from an earlier row would otherwise be found
    // where this row has MISSING.
    ScratchFolder folder;
    wxArrayString names;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = "file" + std::to_string(i);
        // A missing file keeps its place in the list. For {good, MISSING, other} the names are
        // file0, file1 and file2, and file1 alone is not there, so the stream ends at 1 and not at
        // 2.
        if (files[i].content != MISSING)
            folder.write(name, files[i].content);
        names.Add(folder.path + "/" + name);
    }
    // In place before the sequence exists, because the first header is read, and may be refused,
    // during open.
    LogCapture log;
    Played played;
    // The count to compare with later: the test process has files of its own open, so an absolute
    // number would mean nothing.
    const size_t filesBefore = openFileCount();
    {
        // A sequence that opened a second file before it closed the first would
        // find it refused, and its stream cut short.
        OpenFileLimit oneFileAtATime(1);
        RecordingSequence sequence(names);
        played.opened = sequence.open();
        if (played.opened) {
            // Null here means a refused header, which does not keep the file from opening. The
            // second call has to give null in either case.
            played.hasHeader = sequence.takeHeader() != nullptr;
            EXPECT_EQ(sequence.takeHeader(), nullptr) << "the header was handed out twice";
            // The bound keeps a sequence that never ends from hanging the test; the rows expect
            // far fewer than 100 frames.
            for (int frames = 0; frames < 100; ++frames) {
                const std::unique_ptr<VoiceFrame> frame = sequence.next();
                if (!frame)
                    break;
                played.frames += hexText({frame->sequence}) + " ";
            }
            // Asked after next has returned null, since the answer holds from then on.
            size_t unopened = 0;
            played.frames +=
                sequence.endedAtUnopenedFile(unopened) ? "end at " + std::to_string(unopened) : "end";
            EXPECT_EQ(sequence.next(), nullptr) << "a frame after the end";
        }
        // Counted while the sequence still exists. After its destructor a file that next or open
        // forgot to close would no longer show.
        played.filesOpenAfter = openFileCount() - filesBefore;
    }
    // Counted by the text of the log message, so a change of that wording has to be made here too.
    played.refusals = log.count("Header checksum failure from DVTOOL");
    return played;
}

// A first file without a leading header record makes open fail, whatever comes after it in the
// list.
TEST(RecordingSequence, RefusesAFirstFileThatDoesNotBeginWithAHeader)
{
    struct Row {
        const char* name;
        File first;
    };
    const Row rows[] = {
        {"missing", MISSING},
        {"wrong magic", RecordingBuilder::raw(textBytes("DVTOOX0000")).header()},
        {"no records", RecordingBuilder()},
        {"a data record first", RecordingBuilder().data(0x00).header()},
        {"header cut short", RecordingBuilder().header().cut(1)},
    };
    for (const Row& row : rows) {
        // The second file is a good one, to show that open does not skip ahead to it when the
        // first is refused.
        const Played played = play({row.first, RecordingBuilder().header().data(0x00)});
        EXPECT_FALSE(played.opened) << row.name;
        EXPECT_EQ(played.filesOpenAfter, 0u) << row.name << ": a file was left open";
    }
}

TEST(RecordingSequence, PlaysTheFramesOfEveryFileInOrder)
{
    const RecordingBuilder good = RecordingBuilder().header().frames(0x00, 2);
    const RecordingBuilder other = RecordingBuilder().header().frames(0x10, 2);
    struct Row {
        const char* name;
        std::vector<File> files;
        std::string frames;
        size_t refusals;
        // Stays true for the rows that leave it out; the row whose first header is refused sets it
        // to false.
        bool hasHeader = true;
    };
    // In the expected text "end" means that the files were spent, "end at 1" that the file at
    // position 1 could not be opened. Many rows put a good file after the odd one: its 10 and 11
    // show that the stream went on, their absence that it stopped. A later file with a wrong magic
    // stops the stream, while one that merely has no records is passed over. In the last row 0x54
    // loses bit 6 and comes out as 14; A5 has that bit clear already and stays as it is.
    const Row rows[] = {
        {"one file", {RecordingBuilder().header().frames(0x00, 3)}, "00 01 02 end", 0},
        {"two files", {good, other}, "00 01 10 11 end", 0},
        {"the same file twice", {good, good}, "00 01 00 01 end", 0},
        {"first file's header refused",
         {RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).data(0)},
         "00 end",
         1,
         false},
        {"later header refused: its frames still play",
         {good, RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).frames(0x10, 2)},
         "00 01 10 11 end",
         1},
        {"later header unchecked",
         {good, RecordingBuilder().header(RadioHeader(), CheckValue::NONE).data(0x10)},
         "00 01 10 end",
         0},
        {"later file without a header", {good, RecordingBuilder().frames(0x10, 2)}, "00 01 10 11 end", 0},
        {"a second header ends a file",
         {RecordingBuilder().header().data(0x00).header().data(0x01), other},
         "00 10 11 end",
         0},
        {"second header ends a later file before its frames",
         {good, RecordingBuilder().header().header().data(0x77), other},
         "00 01 10 11 end",
         0},
        {"later file holding only a header",
         {good, RecordingBuilder().header(), other},
         "00 01 10 11 end",
         0},
        {"later file without records", {good, RecordingBuilder(), other}, "00 01 10 11 end", 0},
        {"later file that is not a recording",
         {good, RecordingBuilder::raw(textBytes("NOTDVTOOL!")), other},
         "00 01 end at 1",
         0},
        {"later file missing", {good, MISSING, other}, "00 01 end at 1", 0},
        {"last file missing", {good, MISSING}, "00 01 end at 1", 0},
        {"first file holding only its header", {RecordingBuilder().header(), other}, "10 11 end", 0},
        {"no frames at all", {RecordingBuilder().header()}, "end", 0},
        {"first header followed by a second",
         {RecordingBuilder().header().header().data(0x77), other},
         "10 11 end",
         0},
        {"last record cut short",
         {RecordingBuilder().header().frames(0x00, 3).cut(1), other},
         "00 01 10 11 end",
         0},
        {"body not a link packet",
         {RecordingBuilder().header().data(0x00).append({0x1B, 0, 'X'}), other},
         "00 10 11 end",
         0},
        {"sequence bytes as recorded, the end-of-stream flag cleared",
         {RecordingBuilder().header().data(0x54).data(0xA5), other},
         "14 A5 10 11 end",
         0},
    };
    for (const Row& row : rows) {
        const Played played = play(row.files);
        // Stops the test at a row that did not open, since its empty text would only make the
        // checks below fail as well.
        ASSERT_TRUE(played.opened) << row.name;
        EXPECT_EQ(played.hasHeader, row.hasHeader) << row.name;
        EXPECT_EQ(played.frames, row.frames) << row.name;
        EXPECT_EQ(played.refusals, row.refusals) << row.name;
        EXPECT_EQ(played.filesOpenAfter, 0u) << row.name << ": a file was left open";
    }
}

// The two files carry different callsigns, so a header taken from the wrong file would show.
TEST(RecordingSequence, HandsOutTheFirstFilesHeaderOnly)
{
    ScratchFolder folder;
    RadioHeader first;
    first.my = "DL1ABC  ";
    RadioHeader second;
    second.my = "DL9XYZ  ";
    wxArrayString names;
    names.Add(folder.write("first", RecordingBuilder().header(first).data(0).bytes()));
    names.Add(folder.write("second", RecordingBuilder().header(second).data(1).bytes()));

    RecordingSequence sequence(names);
    ASSERT_TRUE(sequence.open());
    const std::unique_ptr<StreamHeader> header = sequence.takeHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::string(header->myCall.begin(), header->myCall.end()), "DL1ABC  ");
    // One frame lies in each file, so the second call has to cross into the second file and read
    // past its header.
    EXPECT_NE(sequence.next(), nullptr);
    EXPECT_NE(sequence.next(), nullptr);
    EXPECT_EQ(sequence.next(), nullptr);
    // Asked again after the second file was read: its header must not have taken the place of the
    // one handed out.
    EXPECT_EQ(sequence.takeHeader(), nullptr);
}

// Stops after one of three frames, when the file is still open in mid-stream, and checks that
// close lets go of it.
TEST(RecordingSequence, CloseReleasesTheFileOfAStreamCutShort)
{
    ScratchFolder folder;
    wxArrayString names;
    names.Add(folder.write("file", RecordingBuilder().header().frames(0, 3).bytes()));
    const size_t filesBefore = openFileCount();
    RecordingSequence sequence(names);
    ASSERT_TRUE(sequence.open());
    ASSERT_NE(sequence.next(), nullptr);
    EXPECT_EQ(openFileCount(), filesBefore + 1);
    sequence.close();
    EXPECT_EQ(openFileCount(), filesBefore);
    // A second close with nothing open has to be harmless.
    sequence.close();
}

// With no names there is no first file, and open has to report that rather than reach for position
// 0.
TEST(RecordingSequence, AnEmptyListDoesNotOpen)
{
    // Braces, because with parentheses this line would declare a function.
    RecordingSequence sequence{wxArrayString()};
    EXPECT_FALSE(sequence.open());
}

} // namespace

} // namespace dstar

namespace dstar {

namespace {

// A sequence that goes on from a stream begun elsewhere reads its first file as a
// later file: a header is dropped, frames without one play, a file it cannot open
// ends the stream there.
TEST(RecordingSequence, FollowingAStreamReadsItsFirstFileAsALaterOne)
{
    struct Row {
        const char* name;
        std::vector<File> files;
        std::string frames;
    };
    // Unlike open, follow has no result to report a bad first file with, so that file shows as
    // "end at 0", even with a good one after it.
    const Row rows[] = {
        {"a header and frames", {RecordingBuilder().header().frames(0, 2)}, "00 01 end"},
        {"frames without a header", {RecordingBuilder().frames(5, 2)}, "05 06 end"},
        {"a header alone, then frames",
         {RecordingBuilder().header(), RecordingBuilder().header().frames(3, 1)},
         "03 end"},
        {"the first file missing", {File(MISSING), RecordingBuilder().header().frames(0, 1)}, "end at 0"},
        {"a later file missing", {RecordingBuilder().header().frames(0, 1), File(MISSING)}, "00 end at 1"},
    };
    for (const Row& row : rows) {
        // New for each row, so that a MISSING file is not found among those of the row before.
        ScratchFolder folder;
        wxArrayString names;
        for (size_t i = 0; i < row.files.size(); ++i) {
            const std::string name = "file" + std::to_string(i);
            if (row.files[i].content != MISSING)
                folder.write(name, row.files[i].content);
            names.Add(folder.path + "/" + name);
        }
        // As in play, opening the next file before the last is closed would fail and cut the
        // stream short.
        OpenFileLimit oneFileAtATime(1);
        RecordingSequence sequence(names);
        sequence.follow();
        // No header is on offer after follow, even where the first file has one.
        EXPECT_EQ(sequence.takeHeader(), nullptr) << row.name;
        std::string frames;
        while (const std::unique_ptr<VoiceFrame> frame = sequence.next())
            frames += hexText({frame->sequence}) + " ";
        size_t unopened = 0;
        // The loop above has run until null, which endedAtUnopenedFile requires.
        frames += sequence.endedAtUnopenedFile(unopened) ? "end at " + std::to_string(unopened) : "end";
        EXPECT_EQ(frames, row.frames) << row.name;
        sequence.close();
    }
}

} // namespace

} // namespace dstar
