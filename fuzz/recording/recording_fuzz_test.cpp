#include "fuzz/recording/recording_fuzz.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "fuzz/recording/recording_seeds.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/fuzz_corpus.h"

namespace dstar {

namespace {

TEST(RecordingFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::map<std::string, Bytes> seeds;
    for (const RecordingSeed& seed : recordingSeeds())
        seeds[seed.name] = seed.input;
    expectCorpusIsTheSeeds(FUZZ_CORPUS, seeds, "write_recording_corpus");
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
TEST(RecordingFuzz, ReplaysTheCorpusAndEveryFinding)
{
    EXPECT_GE(replayCorpusAndFindings(FUZZ_CORPUS, FUZZ_FINDINGS, fuzzRecordings), recordingSeeds().size());
}

} // namespace

} // namespace dstar
