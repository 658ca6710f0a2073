/*
 * Checks that forked processes started together get different seeds, and that a long run of drawn
 * stream identifiers never contains 0.
 */
#include "link/stream_id.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "testing/forked_children.h"

namespace dstar {

namespace {

TEST(StreamId, SeedDiffersBetweenProcessesStartedTogether)
{
    if (!canForkChildren())
        GTEST_SKIP() << "skipped on Windows: the test forks; the end-to-end tests start programs together";
    // Each child takes its seed at the same moment and reports it.
    constexpr int CHILDREN = 8;
    std::vector<unsigned> reported;
    ASSERT_TRUE(valuesOfChildrenStartedTogether(CHILDREN, streamIdSeed, reported));
    // The set drops duplicates, so two equal seeds leave fewer than 8 entries.
    const std::set<unsigned> seeds(reported.begin(), reported.end());
    EXPECT_EQ(seeds.size(), size_t(CHILDREN)) << "processes started together got the same seed";
}

TEST(StreamId, StaysWithinOneTo65535)
{
    // The upper bound needs no check: a uint16_t cannot exceed 65535.
    for (int i = 0; i < 100000; ++i)
        ASSERT_GE(drawStreamId(), 1u);
}

} // namespace

} // namespace dstar
