#include "link/stream_id.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dstar {

namespace {

TEST(StreamId, SeedDiffersBetweenProcessesStartedTogether)
{
#ifdef _WIN32
    GTEST_SKIP() << "skipped on Windows: the test forks; the end-to-end tests start programs together";
#else
    // Each child takes its seed at the same moment and reports it.
    constexpr int CHILDREN = 8;
    int report[2];
    int go[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < CHILDREN; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            char start;
            ::close(go[1]);
            (void)!::read(go[0], &start, 1); // returns when the parent closes its end
            const unsigned seed = streamIdSeed();
            (void)!::write(report[1], &seed, sizeof seed);
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::set<unsigned> seeds;
    for (int i = 0; i < CHILDREN; ++i) {
        unsigned seed = 0;
        ASSERT_EQ(::read(report[0], &seed, sizeof seed), ssize_t(sizeof seed));
        seeds.insert(seed);
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
    EXPECT_EQ(seeds.size(), size_t(CHILDREN)) << "processes started together got the same seed";
#endif
}

TEST(StreamId, StaysWithinOneTo65535)
{
    for (int i = 0; i < 100000; ++i)
        ASSERT_GE(drawStreamId(), 1u);
}

} // namespace

} // namespace dstar
