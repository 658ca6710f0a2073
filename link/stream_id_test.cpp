#include "link/stream_id.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(StreamId, DiffersBetweenProcessesStartedTogether)
{
    // Each child draws its first identifier at the same moment and reports it.
    constexpr int CHILDREN = 4;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < CHILDREN; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            char start;
            ::close(go[1]);
            (void)!::read(go[0], &start, 1);
            const uint16_t id = drawStreamId();
            (void)!::write(report[1], &id, sizeof id);
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // every child starts at once
    std::set<uint16_t> ids;
    for (int i = 0; i < CHILDREN; ++i) {
        uint16_t id = 0;
        ASSERT_EQ(::read(report[0], &id, sizeof id), ssize_t(sizeof id));
        EXPECT_GE(id, 1u);
        ids.insert(id);
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
    EXPECT_GT(ids.size(), 1u) << "every process drew the same stream identifier";
}

TEST(StreamId, StaysWithinOneTo65535)
{
    for (int i = 0; i < 100000; ++i) {
        const uint16_t id = drawStreamId();
        ASSERT_GE(id, 1u);
    }
}

} // namespace
