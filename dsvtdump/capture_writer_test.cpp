/*
 * Checks that captures come out as DVTOOL recordings byte for byte, mostly in memory and, for the
 * errors of the system, on a real disk. Arrivals describes the packets of a stream in order,
 * capture feeds them to a StreamCapture, and finish then writes the file. recordingOf, checked
 * first against literal bytes, gives the expected contents where whole files are compared.
 */
#include "dsvtdump/capture_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/file_platform.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

TEST(CaptureWriter, WritesTheHeadAndOneRecordPerPacket)
{
    const std::vector<Bytes> packets = {Bytes(56, 0x11), Bytes(27, 0x22)};
    const Bytes recording = recordingOf(packets);
    // A head of 10 bytes, then 2 bytes of length before each packet: 10 + 58 + 29 = 97.
    ASSERT_EQ(recording.size(), 10u + 2 + 56 + 2 + 27);
    // The count 2 has its high byte first, the length 56 (38 00) its low byte first.
    EXPECT_EQ(hexText(Bytes(recording.begin(), recording.begin() + 12)),
              "44 56 54 4F 4F 4C 00 00 00 02 38 00");
    // The second record starts at 10 + 58 = 68 with its length 27, which is 1B 00.
    EXPECT_EQ(hexText(Bytes(recording.begin() + 68, recording.begin() + 71)), "1B 00 22");
    EXPECT_EQ(hexText(recordingOf({})), "44 56 54 4F 4F 4C 00 00 00 00");
}

// A stream whose first header copy came at index header (none for past the end)
// among frames numbered 0 to 20 over and over.
struct Arrivals {
    std::vector<Bytes> packets;
    std::vector<bool> isHeader;
};

Arrivals streamWithHeaderAt(size_t header, size_t frames)
{
    Arrivals arrivals;
    // Runs one step past the last frame, so that a header can also come after all frames; with
    // frames 0 it is the only packet.
    for (size_t i = 0; i <= frames; ++i) {
        if (i == header) {
            arrivals.packets.push_back(Bytes(56, 0x10));
            arrivals.isHeader.push_back(true);
        }
        if (i < frames) {
            Bytes frame(27, 0x20);
            frame[14] = uint8_t(i % 21);
            arrivals.packets.push_back(frame);
            arrivals.isHeader.push_back(false);
        }
    }
    return arrivals;
}

void capture(StreamCapture& stream, const Arrivals& arrivals)
{
    for (size_t i = 0; i < arrivals.packets.size(); ++i) {
        const Bytes& packet = arrivals.packets[i];
        if (arrivals.isHeader[i])
            stream.addHeader(packet.data(), packet.size());
        else
            stream.addFrame(packet.data(), packet.size());
    }
}

TEST(CaptureWriter, WritesALongStreamAsItGoesAndEndsWithTheRecordingOfItsPackets)
{
    CaptureWriter writer("capture.dvtool", true);
    StreamCapture stream;
    std::vector<Bytes> packets = {Bytes(56, 0x10)};
    stream.addHeader(packets[0].data(), packets[0].size());
    stream.addHeader(packets[0].data(), packets[0].size()); // a second copy is not kept
    std::string error;
    size_t writes = 0;
    for (size_t i = 0; i < 3000; ++i) { // a minute of frames
        Bytes frame(27, uint8_t(i));
        packets.push_back(frame);
        stream.addFrame(frame.data(), frame.size());
        if (stream.full()) {
            ASSERT_TRUE(writer.write(stream, error)) << error;
            EXPECT_FALSE(stream.full());
            ++writes;
        }
    }
    // A frame's record takes 29 bytes, so 3000 * 29 / 8192 gives 10. The first write comes after
    // 281 frames (58 + 281 * 29 = 8207 bytes), the others after 283 each, which makes exactly 10.
    EXPECT_GE(writes, 3000 * 29 / CAPTURE_CHUNK_BYTES);
    ASSERT_TRUE(writer.finish(stream, error)) << error;
    EXPECT_EQ(stream.fileName(), "capture.dvtool");
    ASSERT_EQ(writer.files().size(), 1u);
    // Head included: the count 0 of the first write has been replaced by 3001.
    EXPECT_TRUE(writer.files().at("capture.dvtool") == recordingOf(packets));
}

TEST(CaptureWriter, GivesAFileOnlyToAStreamWithItsHeaderAndAFrame)
{
    struct Case {
        std::string name;
        Arrivals arrivals;
        size_t recordsWritten; // 0: no file
    };
    // In the last row frames 0 and 1 come before the header and are dropped, so the header and
    // three frames make 4 records. In the third row index 9 lies past the 3 frames, so no header
    // comes.
    const std::vector<Case> cases = {
        {"a header and three frames", streamWithHeaderAt(0, 3), 4},
        {"a header alone", streamWithHeaderAt(0, 0), 0},
        {"frames alone", streamWithHeaderAt(9, 3), 0},
        {"frames before the header are left out", streamWithHeaderAt(2, 5), 4},
    };
    CaptureWriter writer("/srv/capture.dvtool", true);
    unsigned long made = 0;
    for (const Case& row : cases) {
        StreamCapture stream;
        capture(stream, row.arrivals);
        std::string error;
        ASSERT_TRUE(writer.finish(stream, error)) << row.name << ": " << error;
        if (row.recordsWritten == 0) {
            EXPECT_EQ(stream.fileName(), "") << row.name;
            continue;
        }
        // Numbered among the files made, not among the streams.
        EXPECT_EQ(stream.fileName(), numberedFileName("/srv/capture.dvtool", ++made)) << row.name;
        const Bytes& file = writer.files().at(stream.fileName());
        // For 4 records: 10 + 58 + 3 * 29 = 155 bytes.
        EXPECT_EQ(file.size(), 10 + 58 + (row.recordsWritten - 1) * 29) << row.name;
        EXPECT_EQ(hexText(Bytes(file.begin() + 6, file.begin() + 13)),
                  hexText({0, 0, 0, uint8_t(row.recordsWritten), 56, 0, 0x10}))
            << row.name;
    }
    EXPECT_EQ(writer.filesMade(), made);
}

TEST(CaptureWriter, SaysWhyAFileCannotBeWritten)
{
    const ScratchFolder folder;
    // The system's own words for a folder opened as a file ("Is a directory";
    // Windows says "Permission denied").
    errno = 0;
    // Opening must fail here, and strerror must read errno before another call changes it.
    std::FILE* opened = openUtf8File(folder.path, "wb");
    ASSERT_EQ(opened, nullptr);
    const std::string FOLDER_ERROR = std::strerror(errno);
    const Arrivals arrivals = streamWithHeaderAt(0, 2);
    struct Case {
        std::string name;
        std::string fileName;
        std::string error; // empty: written
    };
    const std::vector<Case> cases = {
        {"a file in a folder", folder.path + "/capture.dvtool", ""},
        {"a missing folder", folder.path + "/missing/capture.dvtool",
         "unable to write the file \"" + folder.path +
             "/missing/capture.dvtool\": No such file or directory"},
        {"a folder", folder.path, "unable to write the file \"" + folder.path + "\": " + FOLDER_ERROR},
    };
    for (const Case& row : cases) {
        CaptureWriter writer(row.fileName);
        StreamCapture stream;
        capture(stream, arrivals);
        std::string error;
        // Checks the result against the row's error and then the text itself, so a failure without
        // its reason does not pass.
        EXPECT_EQ(writer.finish(stream, error), row.error.empty()) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    EXPECT_TRUE(readFile(folder.path + "/capture.dvtool") ==
                std::string(reinterpret_cast<const char*>(recordingOf(arrivals.packets).data()),
                            recordingOf(arrivals.packets).size()));
}

} // namespace

} // namespace dstar
