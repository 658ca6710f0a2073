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

// A name of libFuzzer's: the SHA-1 of the input, in 40 small hex digits.
bool learntName(const std::string& name)
{
    return name.size() == 40 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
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
    std::vector<std::string> named; // the seeds found, and names that are neither
    for (const std::string& name : filesIn(folder))
        if (seeds.count(name) || !learntName(name))
            named.push_back(name);
    EXPECT_EQ(named, expected) << "beside the seeds, only inputs merged in by libFuzzer";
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
