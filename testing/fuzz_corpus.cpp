/*
 * Compares a fuzzer's stored inputs with the seeds that should have written them, and feeds stored
 * inputs to the fuzzer's driver. Both jobs list a folder with filesIn and load each file through
 * contentOf.
 */
#include "testing/fuzz_corpus.h"

#include <gtest/gtest.h>
#include <vector>

#include "testing/scratch_folder.h"

namespace dstar {

namespace {

Bytes contentOf(const std::string& path)
{
    return textBytes(readFile(path));
}

} // namespace

void expectCorpusIsTheSeeds(const std::string& folder, const std::map<std::string, Bytes>& seeds,
                            const std::string& writer)
{
    std::vector<std::string> expected; // sorted, as the map is
    for (const auto& seed : seeds) {
        expected.push_back(seed.first);
        EXPECT_TRUE(contentOf(folder + "/" + seed.first) == seed.second)
            << seed.first << " differs: run " << writer << " " << folder;
    }
    // Comparing the whole list also catches a file that no seed writes, which the loop above
    // cannot see. Order counts here, so filesIn must give the names in the map's order.
    EXPECT_EQ(filesIn(folder), expected);
}

size_t replayCorpusAndFindings(const std::string& corpus, const std::string& findings,
                               void (*driver)(const uint8_t* data, size_t size))
{
    size_t replayed = 0;
    for (const std::string& folder : {corpus, findings}) {
        for (const std::string& name : filesIn(folder)) {
            if (name == "README")
                continue;
            const Bytes input = contentOf(folder + "/" + name);
            // Lasts until the end of this iteration, so a failure raised inside the driver names
            // its input.
            SCOPED_TRACE(folder + "/" + name);
            driver(input.data(), input.size());
            ++replayed;
        }
    }
    return replayed;
}

} // namespace dstar
