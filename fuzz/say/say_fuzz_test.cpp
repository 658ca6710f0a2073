#include "fuzz/say/say_fuzz.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "fuzz/say/say_seeds.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/fuzz_corpus.h"

namespace dstar {

namespace {

TEST(SayFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::map<std::string, Bytes> seeds;
    for (const SpokenTextSeed& seed : spokenTextSeeds())
        seeds[seed.name] = seed.input;
    expectCorpusIsTheSeeds(FUZZ_CORPUS, seeds, "write_say_corpus");
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
TEST(SayFuzz, ReplaysTheCorpusAndEveryFinding)
{
    EXPECT_GE(replayCorpusAndFindings(FUZZ_CORPUS, FUZZ_FINDINGS, fuzzSpokenText), spokenTextSeeds().size());
}

} // namespace

} // namespace dstar
