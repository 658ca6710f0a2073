/*
 * Checks that samples added in pieces of one size and taken in another come out complete and in
 * order, and that taken ones leave the storage. The first test numbers its samples from 0, so that
 * one lost, repeated or misplaced shows as a wrong value or total.
 */
#include "audio/held_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dstar {

namespace {

// Pieces made and taken in turns: every sample comes out once, in the order made.
TEST(HeldSamples, GivesEverySampleOnceInTheOrderMadeWhateverTheSizes)
{
    struct Row {
        const char* name;
        std::vector<size_t> made;  // the size of each piece added
        std::vector<size_t> asked; // what is asked for after each
    };
    const Row rows[] = {
        {"taken whole", {5, 3}, {5, 3}},
        {"taken in smaller pieces", {7}, {2}},
        {"asked for more than held", {3, 4}, {10, 10}},
        {"nothing made", {0, 0}, {4, 4}},
        {"added to before all is taken", {6, 6, 6}, {4, 4, 4}},
    };
    for (const Row& row : rows) {
        HeldSamples held;
        std::vector<float> out;
        float next = 0;
        for (size_t piece = 0; piece < row.made.size(); ++piece) {
            // Fetched anew for each piece, since the call itself drops what the last take gave
            // out.
            std::vector<float>& untaken = held.untaken();
            for (size_t i = 0; i < row.made[piece]; ++i)
                untaken.push_back(next++);
            std::vector<float> asked(row.asked[piece], -1.0f);
            const size_t before = held.count();
            const size_t taken = held.take(asked.data(), asked.size());
            EXPECT_EQ(taken, std::min(before, asked.size())) << row.name << ", piece " << piece;
            EXPECT_EQ(held.count(), before - taken) << row.name;
            out.insert(out.end(), asked.begin(), asked.begin() + long(taken));
        }
        // Drains what the asks left: with 6 made and 4 asked three times, 2, 4 and then 6 stay
        // held.
        while (held.count() > 0) {
            float one = -1.0f;
            ASSERT_EQ(held.take(&one, 1), 1u) << row.name;
            out.push_back(one);
        }
        ASSERT_EQ(out.size(), size_t(next)) << row.name;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], float(i)) << row.name << ", sample " << i;
    }
}

TEST(HeldSamples, DropsWhatWasTakenBeforeMoreIsAdded)
{
    HeldSamples held;
    held.untaken().assign(1000, 0.5f);
    std::vector<float> out(998);
    ASSERT_EQ(held.take(out.data(), out.size()), 998u);
    // count() would give 2 even if nothing were erased; the vector's own size shows that the 998
    // are gone.
    EXPECT_EQ(held.untaken().size(), 2u) << "a source's piece at most, never all it made";
}

} // namespace

} // namespace dstar
