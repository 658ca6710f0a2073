#include "link/file_platform.h"

#include <gtest/gtest.h>
#include <string>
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

} // namespace

} // namespace dstar
