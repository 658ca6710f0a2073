#include "dsvtdump/capture_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/scratch_folder.h"

namespace {

TEST(CaptureWriter, WritesTheHeadAndOneRecordPerPacket)
{
    const std::vector<Bytes> packets = {Bytes(56, 0x11), Bytes(27, 0x22)};
    const Bytes recording = recordingOf(packets);
    ASSERT_EQ(recording.size(), 10u + 2 + 56 + 2 + 27);
    EXPECT_EQ(hexText(Bytes(recording.begin(), recording.begin() + 12)),
              "44 56 54 4F 4F 4C 00 00 00 02 38 00");
    EXPECT_EQ(hexText(Bytes(recording.begin() + 68, recording.begin() + 71)), "1B 00 22");
    EXPECT_EQ(hexText(recordingOf({})), "44 56 54 4F 4F 4C 00 00 00 00");
}

TEST(CaptureWriter, NamesLaterStreamsAfterTheFirst)
{
    struct Case {
        std::string name;
        std::string fileName;
        unsigned long n;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the first stream", "capture.dvtool", 1, "capture.dvtool"},
        {"the second", "capture.dvtool", 2, "capture-2.dvtool"},
        {"in a folder with a dot", "/srv/v1.0/capture.dvtool", 12, "/srv/v1.0/capture-12.dvtool"},
        {"no extension", "/srv/v1.0/capture", 3, "/srv/v1.0/capture-3"},
        {"a hidden file", "/tmp/.capture", 2, "/tmp/.capture-2"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(captureFileName(row.fileName, row.n), row.expected) << row.name;
}

TEST(CaptureWriter, SaysWhyAFileCannotBeWritten)
{
    const ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(writeWholeFile(folder.path + "/capture.dvtool", {1, 2, 3}, error)) << error;
    EXPECT_FALSE(writeWholeFile(folder.path + "/missing/capture.dvtool", {1}, error));
    EXPECT_EQ(error,
              "unable to write the file \"" + folder.path +
                  "/missing/capture.dvtool\": No such file or directory");
    EXPECT_FALSE(writeWholeFile(folder.path, {1}, error));
#ifdef _WIN32
    const std::string folderError = "Permission denied"; // Windows opens no folder as a file
#else
    const std::string folderError = "Is a directory";
#endif
    EXPECT_EQ(error, "unable to write the file \"" + folder.path + "\": " + folderError);
}

} // namespace
