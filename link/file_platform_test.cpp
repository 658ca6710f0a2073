#include "link/file_platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dstar {

namespace {

// A pipe's reading end, as daplow reads a recording that comes through one.
TEST(FilePlatform, WaitsToReadAPipeUntilItHasBytesOrItsEnd)
{
    struct Row {
        const char* name;
        std::string written; // before the wait
        bool closed;         // the writing end closed before the wait
        ReadWait wait;
        long read; // what a read then gives
    };
    const Row rows[] = {
        {"nothing yet", "", false, ReadWait::LATE, -2},
        {"bytes", "DVTOOL", false, ReadWait::READY, 6},
        {"the end", "", true, ReadWait::READY, 0},
        {"bytes, then the end", "DV", true, ReadWait::READY, 2},
    };
    for (const Row& row : rows) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0) << row.name;
        ASSERT_EQ(::write(ends[1], row.written.data(), row.written.size()), ssize_t(row.written.size()))
            << row.name;
        if (row.closed)
            ::close(ends[1]);
        EXPECT_EQ(waitToRead(ends[0], 10), row.wait) << row.name;
        if (row.read != -2) {
            char buffer[16];
            EXPECT_EQ(readDescriptor(ends[0], buffer, sizeof buffer), row.read) << row.name;
        }
        ::close(ends[0]);
        if (!row.closed)
            ::close(ends[1]);
    }
}

// A named pipe that no writer has opened yet opens at once, and a wait to read
// it waits for the writer's bytes, as for any pipe; a writer that opens and
// closes it without a byte gives its end.
TEST(FilePlatform, OpensANamedPipeWithoutWaitingForItsWriter)
{
    char folder[] = "/tmp/file_platform_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/pipe";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::FILE* file = openWithoutWaitingForAWriter(wxString::FromUTF8(path.c_str()));
    ASSERT_NE(file, nullptr) << std::strerror(errno);
    const int descriptor = descriptorOf(file);
    EXPECT_EQ(waitToRead(descriptor, 10), ReadWait::LATE) << "no writer yet";
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    EXPECT_EQ(waitToRead(descriptor, 10), ReadWait::LATE) << "a writer, no byte yet";
    ASSERT_EQ(::write(writer, "DV", 2), 2);
    EXPECT_EQ(waitToRead(descriptor, 10), ReadWait::READY) << "bytes";
    char buffer[4];
    EXPECT_EQ(readDescriptor(descriptor, buffer, sizeof buffer), 2) << "a read that waits, as after fopen";
    ::close(writer);
    EXPECT_EQ(waitToRead(descriptor, 10), ReadWait::READY) << "the end";
    EXPECT_EQ(readDescriptor(descriptor, buffer, sizeof buffer), 0) << "the end";
    std::fclose(file);
    ::unlink(path.c_str());
    ::rmdir(folder);
}

TEST(FilePlatform, OpensAMissingFileWithTheSystemsReason)
{
    errno = 0;
    EXPECT_EQ(openWithoutWaitingForAWriter("/nonexistent/file"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace

} // namespace dstar
