#include "speech/glibc_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace dstar {

namespace {

// The first numbers of glibc's rand() after srand(seed), as glibc 2.36 gives them.
TEST(GlibcRandom, GivesGlibcsFirstNumbersForEachSeed)
{
    struct Row {
        const char* name;
        uint32_t seed;
        std::vector<int> first;
    };
    const Row rows[] = {
        {"unseeded (1)", 1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {"0, taken as 1", 0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {"42", 42, {71876166, 708592740, 1483128881, 907283241, 442951012, 537146758}},
        {"the largest, a negative word",
         0xFFFFFFFFu,
         {254925627, 1205188300, 366127624, 1401405153, 76053476, 1604170158}},
    };
    for (const Row& row : rows) {
        GlibcRandom random(row.seed);
        for (size_t i = 0; i < row.first.size(); ++i)
            EXPECT_EQ(random.next(), row.first[i]) << row.name << ": number " << i;
    }
}

// Where the C library is glibc, a long run of its own rand() for each seed.
TEST(GlibcRandom, FollowsTheCLibrarysRandWhereThatIsGlibcs)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "this C library's rand() is not glibc's";
#else
    for (const uint32_t seed : {1u, 2u, 42u, 127773u, 2147483647u, 0x80000000u, 0xFFFFFFFFu}) {
        std::srand(seed);
        GlibcRandom random(seed);
        for (int i = 0; i < 100000; ++i)
            ASSERT_EQ(random.next(), std::rand()) << "seed " << seed << ": number " << i;
    }
#endif
}

} // namespace

} // namespace dstar
